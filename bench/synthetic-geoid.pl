#!/usr/bin/env perl
# Writes a GTX geoid grid of the whole earth at 2.5 arc-minutes, the spacing of one of EGM2008's
# grids: 4321 rows of 8640 nodes, 149,333,800 bytes. Usage: synthetic-geoid.pl FILE.
# Its heights are a smooth made-up surface within 100 m of the ellipsoid, like a geoid's, so that
# a conversion reads it as it reads a real one; only its size and layout matter to the benchmark.
use strict;
use warnings;

my ($file) = @ARGV or die "usage: $0 FILE\n";
my ($rows, $columns, $step) = (4321, 8640, 2.5 / 60);
my $radian = atan2(1, 1) / 45;
open(my $out, '>:raw', $file) or die "$file: $!\n";
# The header, big-endian: the south-west node, the steps, the counts.
print $out pack('d>4 l>2', -90, -180, $step, $step, $rows, $columns);
my @east = map { my $lon = (-180 + $_ * $step) * $radian; [cos($lon), sin(2 * $lon)] } 0 .. $columns - 1;
for my $row (0 .. $rows - 1) {
    my $lat = (-90 + $row * $step) * $radian;
    my ($a, $b) = (45 * cos($lat), 30 * sin(3 * $lat));
    print $out pack('f>*', map { $a * $_->[1] + $b * $_->[0] + 10 * sin($lat) } @east);
}
close($out) or die "$file: $!\n";

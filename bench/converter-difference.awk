# The converter benchmark's comparison of one run with cct's (bench/converter.sh): each line holds
# the CSV's latitude, longitude and height (fields 2 to 4) and cct's (5 to 7). Prints how many
# points, and the largest differences in millimetres between the two: on the ground (latitude
# and longitude, by the radii of curvature of GRS80) and in height, first as they are, then
# beyond the CSV's own rounding: each coordinate's difference less half a unit of the last
# decimal the CSV writes in its column (none when that is more).
BEGIN { rad = atan2(0, -1) / 180; a = 6378137; f = 1 / 298.257222101; e2 = f * (2 - f) }
function beyond(d, k) { d = (d < 0 ? -d : d) - half[k]; return d > 0 ? d : 0 }
NR == 1 { for (k = 2; k <= 4; k++) half[k] = 0.5 / 10 ^ (index($k, ".") ? length($k) - index($k, ".") : 0) }
{ s = sin($2 * rad); w = sqrt(1 - e2 * s * s)
  north = rad * a * (1 - e2) / (w * w * w); east = rad * a / w * cos($2 * rad)
  dn = ($2 - $5) * north; de = ($3 - $6) * east
  d = sqrt(dn * dn + de * de) * 1000; if (d > ground) ground = d
  dn = beyond($2 - $5, 2) * north; de = beyond($3 - $6, 3) * east
  d = sqrt(dn * dn + de * de) * 1000; if (d > groundBeyond) groundBeyond = d
  d = ($4 - $7) * 1000; if (d < 0) d = -d; if (d > height) height = d
  d = beyond($4 - $7, 4) * 1000; if (d > heightBeyond) heightBeyond = d
  n++ }
END { printf "%d %.4f %.4f %.6f %.6f\n", n, ground, height, groundBeyond, heightBeyond }

#!/bin/sh
# Writes FOLDER/SHA256SUMS for the packages in it, in the format `sha256sum -c` reads.
# Usage: checksums.sh FOLDER PACKAGE...   (the packages' names within FOLDER)
set -eu
cd "$1"
shift
sha256sum -- "$@" >SHA256SUMS.new
mv SHA256SUMS.new SHA256SUMS

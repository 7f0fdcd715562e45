#!/usr/bin/env bash
# In the Debian 11 tree: builds giflib from Debian 12's source (with Debian's fixes) as a static
# library. Usage: giflib.sh <source> <prefix> <jobs>
set -euo pipefail
src=$1 prefix=$2 jobs=$3
cd "$src"
make -j"$jobs" libgif.a OFLAGS="-O2 -ffunction-sections -fdata-sections"
install -D -m 644 libgif.a "$prefix/lib/libgif.a"
install -D -m 644 gif_lib.h "$prefix/include/gif_lib.h"

#!/usr/bin/env bash
# In the Debian 11 tree: builds Little CMS from Debian 12's source as a static library with
# Debian's alignment setting, without its utilities. Usage: lcms2.sh <source> <prefix> <jobs>
set -euo pipefail
src=$1 prefix=$2 jobs=$3
cd "$src"
./configure --prefix="$prefix" --disable-shared --enable-static --with-pic \
    --without-jpeg --without-tiff --without-zlib \
    CPPFLAGS="-DCMS_PTR_ALIGNMENT='_Alignof(double)'" CFLAGS="-O2 -ffunction-sections -fdata-sections"
make -j"$jobs" -C src
make -C src install
make -C include install
make install-pkgconfigDATA

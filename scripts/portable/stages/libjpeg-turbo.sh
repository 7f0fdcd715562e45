#!/usr/bin/env bash
# In the Debian 11 tree: builds libjpeg-turbo from Debian 12's source as a static library, with
# the SIMD code and the libjpeg 6.2 interface that Debian's package has, so that the portable file
# decodes as the packaged build does. The loader reads libjpeg's private structures, so jpegint.h
# is installed too, as Debian's package does. Usage: libjpeg-turbo.sh <source> <prefix> <jobs>
set -euo pipefail
src=$1 prefix=$2 jobs=$3
cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_C_FLAGS="-ffunction-sections -fdata-sections"
cmake --build "$src/build" -j "$jobs"
cmake --install "$src/build"
install -m 644 "$src/jpegint.h" "$prefix/include/"

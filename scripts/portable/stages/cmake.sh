#!/usr/bin/env bash
# In the Debian 11 tree: builds CMake from Debian 12's source with its bootstrap script, since
# Qt's static build refuses Debian 11's CMake 3.18. CMake's own libraries come from the system;
# only the cmake program itself is built, without tests, ctest's and cpack's front ends or
# dialogs. Usage: cmake.sh <source> <prefix> <jobs>
set -euo pipefail
src=$1 prefix=$2 jobs=$3
cd "$src"
./bootstrap --prefix="$prefix" --parallel="$jobs" --system-libs --no-system-libarchive \
    --no-qt-gui -- -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_CursesDialog=OFF
make -j"$jobs" cmake
# Only the program and the modules it reads, where it looks for them beside itself.
version=$(sed -n 's/^set(CMake_VERSION_\(MAJOR\|MINOR\) \([0-9]*\))/\2/p' Source/CMakeVersion.cmake | paste -sd.)
data=$prefix/share/cmake-$version
install -D bin/cmake "$prefix/bin/cmake"
mkdir -p "$data"
cp -r Modules Templates "$data/"
"$prefix/bin/cmake" --version

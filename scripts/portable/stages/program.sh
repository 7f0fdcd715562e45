#!/usr/bin/env bash
# In the Debian 11 tree: builds the program file with gcc 10 against the static libraries of the
# earlier stages (warnings are errors, as in every build), and strips a copy of it.
# Usage: program.sh <source> <build folder> <prefixes, separated by ;> <jobs>
set -euo pipefail
src=$1 build=$2 prefixes=$3 jobs=$4
cmake -S "$src" -B "$build" -G Ninja -C "$src/scripts/portable/program.cmake" \
    -DCMAKE_PREFIX_PATH="$prefixes"
cmake --build "$build" --target Lumenkranz --parallel "$jobs"
strip -o "$build/Lumenkranz.stripped" "$build/Lumenkranz"

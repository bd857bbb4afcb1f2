#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Pass extra CMake options
# and a build directory through BUILD_DIR and CMAKE_EXTRA (used by CI for the
# sanitizer build).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/bootstrap.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja ${CMAKE_EXTRA:-} >/dev/null
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j2

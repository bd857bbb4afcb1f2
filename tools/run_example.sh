#!/usr/bin/env bash
# Builds the compiler and compiles the bundled example character into an MDS
# file, then prints the inspection summary of that file.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/bootstrap.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target corvask corvask-inspect
out="$PWD/build/example-output"
mkdir -p "$out"
(cd examples && ../build/compiler/corvask hero -force -verbose -destdir "$out")
build/tools/corvask-inspect "$out/hero.mds"

#!/usr/bin/env bash
# Compares two versions of the collapse order for speed, in one process:
#   tools/pair_timing/run.sh A.cpp B.cpp [CALLS] [sphere|grid] [big]
# A.cpp and B.cpp are versions of compiler/lod/collapse_order.cpp (for
# instance `git show main:compiler/lod/collapse_order.cpp > /tmp/a.cpp`).
# Each is built at -O3, as the project builds that file, in a namespace of
# its own, and the driver calls the two in turn, each going first in every
# other pair, checking that their orders agree. A version against itself
# gives a ratio within about 0.5% of 1 on a quiet machine. B_FLAGS adds
# compiler options to B's build only.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
a="$(realpath "$1")"; b="$(realpath "$2")"; shift 2
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
flags=(-std=c++20 -O3 -DNDEBUG -ffp-contract=off -fno-fast-math -I"$root")
for side in a b; do
  src=$a; extra=()
  if [ "$side" = b ]; then src=$b; read -r -a extra <<< "${B_FLAGS:-}"; fi
  g++ "${flags[@]}" "${extra[@]}" -Dcorvask=corvask_$side -c "$src" -o "$out/order_$side.o"
  g++ "${flags[@]}" -Dcorvask=corvask_$side -DPAIR_SIDE=$side -c "$root/tools/pair_timing/adapter.cpp" -o "$out/adapter_$side.o"
done
g++ "${flags[@]}" "$root/tools/pair_timing/driver.cpp" "$out"/*.o -o "$out/pair_driver"
"$out/pair_driver" "$@"

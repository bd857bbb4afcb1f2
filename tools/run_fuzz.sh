#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for a while
# (FUZZ_SECONDS, default 60) over a copy of its corpus in fuzz/corpus, which is
# never written. A crash, sanitizer report, input slower than 10 s or memory
# above 2 GB fails the run; the input that caused it is kept in
# build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/bootstrap.sh
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCORVASK_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets keep their scratch files under the temporary directory.
export TMPDIR=$work

failed=()
for target in skeleton_reader_fuzz settings_file_fuzz whole_build_fuzz; do
  corpus=$work/$target/corpus
  findings=$build_dir/findings/$target
  mkdir -p "$corpus" "$findings"
  cp fuzz/corpus/$target/* "$corpus/"
  echo "Fuzzing $target for ${seconds} s over $(ls "$corpus" | wc -l) inputs"
  if "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" >"$work/$target.log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$work/$target.log" || true
  else
    echo "FINDING in $target (inputs kept in $findings):"
    tail -n 60 "$work/$target.log"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "Fuzzing found nothing."

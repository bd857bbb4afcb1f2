#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz, runs each once over the
# inputs that once made it fail (fuzz/regressions/<target>), then fuzzes it
# for a while (FUZZ_SECONDS, default 60) over a copy of its corpus in
# fuzz/corpus and those inputs, with its dictionary and an input size that
# fits its format; fuzz/corpus is never written. A crash, sanitizer report,
# input slower than 10 s or memory above 2 GB fails the run; the input that
# caused it is kept in build-fuzz/findings/<target>/. Name targets as
# arguments to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/bootstrap.sh
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}

# target  largest input  dictionary (fuzz/dictionaries, "-" for none)
targets=(
  "skeleton_reader_fuzz 16384 skeleton_text.dict"
  "settings_file_fuzz 2048 settings_text.dict"
  "whole_build_fuzz 16384 whole_build.dict"
  "mds_file_fuzz 8192 model_files.dict"
  "md4_file_fuzz 8192 model_files.dict"
  "baseframe_file_fuzz 8192 model_files.dict"
  "host_export_fuzz 8192 host_export.dict"
)
if [ $# -gt 0 ]; then
  chosen=()
  for entry in "${targets[@]}"; do
    for name in "$@"; do
      if [ "${entry%% *}" = "$name" ]; then chosen+=("$entry"); fi
    done
  done
  targets=("${chosen[@]}")
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCORVASK_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
names=()
for entry in "${targets[@]}"; do names+=("${entry%% *}"); done
cmake --build "$build_dir" --target "${names[@]}"

# In memory where the machine offers it: the targets write and sync model
# files on every run, which on disk would cost more than the run itself.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work=$(mktemp -d -p /dev/shm)
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
# The targets keep their scratch files under the temporary directory.
export TMPDIR=$work

failed=()
for entry in "${targets[@]}"; do
  read -r target max_len dictionary <<<"$entry"
  binary=$build_dir/fuzz/$target
  corpus=$work/$target/corpus
  findings=$build_dir/findings/$target
  mkdir -p "$corpus" "$findings"
  options=(-timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -artifact_prefix="$findings/")
  if [ "$dictionary" != "-" ]; then options+=(-dict="fuzz/dictionaries/$dictionary"); fi

  if [ -d "fuzz/regressions/$target" ]; then
    echo "Re-running $(ls "fuzz/regressions/$target" | wc -l) earlier findings of $target"
    if ! "$binary" "${options[@]}" fuzz/regressions/"$target"/* >"$work/$target.regressions.log" 2>&1; then
      echo "REGRESSION in $target:"
      tail -n 60 "$work/$target.regressions.log"
      failed+=("$target")
      continue
    fi
    cp fuzz/regressions/"$target"/* "$corpus/"
  fi

  cp fuzz/corpus/"$target"/* "$corpus/"
  echo "Fuzzing $target for ${seconds} s over $(ls "$corpus" | wc -l) inputs"
  if "$binary" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 "$corpus" \
      >"$work/$target.log" 2>&1; then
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

#!/usr/bin/env bash
# Makes the seed inputs of the model file and host export fuzz targets with
# this project's own programs, from the small models in fuzz/seed_models and
# the example scenes: compiled MDS, MD4 and base frame files, and scene files
# with their action scripts. Usage: fuzz/make_seeds.sh BUILD_DIR (a normal
# build, with compiler/corvask). The seeds go to fuzz/corpus/<target>/, named
# after what they hold; the fuzz runs add their own inputs beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/make_seeds.sh BUILD_DIR}
corvask=$(realpath "$build/compiler/corvask")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp fuzz/seed_models/*.skl fuzz/seed_models/*.skd "$work/"
mkdir -p fuzz/corpus/mds_file_fuzz fuzz/corpus/md4_file_fuzz fuzz/corpus/baseframe_file_fuzz \
  fuzz/corpus/host_export_fuzz
for model in one chain; do
  (
    cd "$work"
    "$corvask" $model -force -dest $model >/dev/null
    "$corvask" $model -force -dest ${model}_nolod -nolod >/dev/null
    "$corvask" $model -force -dest ${model}_loop -loop >/dev/null
    "$corvask" $model -force -md4 -dest $model >/dev/null
    "$corvask" $model -force -baseframe -dest $model >/dev/null
    "$corvask" $model -force -baseframe -nolod -dest ${model}_nolod >/dev/null
  )
  cp "$work/$model.mds" "$work/${model}_nolod.mds" "$work/${model}_loop.mds" fuzz/corpus/mds_file_fuzz/
  cp "$work/$model.md4" fuzz/corpus/md4_file_fuzz/
  cp "$work/$model.skb" "$work/${model}_nolod.skb" fuzz/corpus/baseframe_file_fuzz/
done

# Host export inputs: one flag byte (bit 0: prompts suppressed), the scene,
# then "\n%%\n" and the action script.
host_seed() {  # name flag scene [actions]
  local out=fuzz/corpus/host_export_fuzz/$1
  printf '%s' "$2" >"$out"
  cat "$3" >>"$out"
  if [ $# -ge 4 ]; then
    printf '\n%%%%\n' >>"$out"
    cat "$4" >>"$out"
  fi
}
scenes=examples/scenes
host_seed bending_strip_answered 0 $scenes/bending_strip.json $scenes/bending_strip_actions.json
host_seed bending_strip_suppressed 1 $scenes/bending_strip.json
host_seed bending_strip_unanswered 0 $scenes/bending_strip.json
host_seed moving_triangle_suppressed 1 exporter/tests/data/moving_triangle.json
host_seed moving_triangle_answered 0 exporter/tests/data/moving_triangle.json $scenes/bending_strip_actions.json

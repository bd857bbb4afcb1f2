#!/usr/bin/env bash
# differential_check.sh BUILD_A BUILD_B [WORKDIR]
#
# Compiles the same models with the compilers of two build folders and
# compares every output file and every console transcript byte for byte.
# The models: the bundled example, generated characters of several sizes
# (walking and standing), and rewrites of the example whose numbers are
# spelled in unusual but valid ways and whose lines end in CR LF; each of
# these is compiled with every option mix below (MDS, MD4, base frame and
# a range of options). Then a sweep of generated characters, every ring
# size from 3 to 110 vertices, walking and standing, each compiled with
# three of the option mixes in turn, so every mix meets models of every
# size. Last, whole command lines that test the reading of the options.
# Prints the number of models, command lines and runs compared; exits 0
# when both builds agree on everything, 1 otherwise.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_A BUILD_B [WORKDIR]" >&2
  exit 2
fi
a="$(cd "$1" && pwd)"
b="$(cd "$2" && pwd)"
work="${3:-$(mktemp -d)}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"

models="$work/models"
rm -rf "$models"
mkdir -p "$models"
cp "$root/examples/hero.skl" "$root/examples/hero.skd" "$models/"
for segments in 3 16 40 104; do
  "$a/tools/make-example" "$models" --segments "$segments" --name "gen$segments" >/dev/null
done
"$a/tools/make-example" "$models" --segments 24 --still --name still24 >/dev/null

# The example with every number in an unusual spelling, and with CR LF line
# ends: the readers of both builds must take them alike.
python3 - "$models" <<'EOF'
import re, sys, itertools
d = sys.argv[1]
text = open(f"{d}/hero.skl").read()
spellings = itertools.cycle([
    lambda s: s, lambda s: "+" + s if not s.startswith("-") else s,
    lambda s: s + "e0", lambda s: s + "0000000000000000000001",
    lambda s: s + "E+00", lambda s: s + "x", lambda s: s.replace("0.", ".", 1) if s.startswith("0.") else s,
    lambda s: s + "e", lambda s: s + "e-",
])
def respell(m):
    return next(spellings)(m.group(0))
odd = re.sub(r"(?<![\w.])-?\d+\.\d+(?![\w.])", respell, text)
open(f"{d}/odd.skl", "w").write(odd)
open(f"{d}/crlf.skl", "w", newline="").write(text.replace("\n", "\r\n"))
for name in ("odd", "crlf"):
    open(f"{d}/{name}.skd", "w").write(open(f"{d}/hero.skd").read())
EOF

option_mixes=(
  ""
  "-md4"
  "-baseframe"
  "-nolod"
  "-md4 -nolod"
  "-loop -reverse"
  "-md4 -loop"
  "-fps 10"
  "-scale 2.5 -offset 1 -2 3"
  "-maxbones 2 -weightthreshold 0.3"
  "-zerox -zeroy -clearxy"
  "-noorigin -ignoreflags"
  "-verbose"
  "-md4 -verbose -fps 7"
  "-baseframe -verbose"
)

failures=0
runs=0
# agree LABEL SUBDIR: counts one run and compares its two sides, keeping
# them only when they differ.
agree() {
  runs=$((runs + 1))
  if ! diff -r -q "$work/out_a/$2" "$work/out_b/$2" >/dev/null; then
    echo "DIFFERENT: $1"
    diff -r -q "$work/out_a/$2" "$work/out_b/$2" || true
    failures=$((failures + 1))
  else
    rm -rf "$work/out_a/$2" "$work/out_b/$2"
  fi
}

# compare MODEL MIX...: compiles MODEL with each option mix (indexes into
# option_mixes) by both builds and compares the output folders and
# transcripts; agreeing results are removed to keep the work folder small.
compare() {
  local model="$1"
  shift
  local i opts side run dir build
  for i in "$@"; do
    opts="${option_mixes[$i]}"
    for side in a b; do
      # Both builds write into the same folder, since paths end up in the
      # files' name fields; the results are moved aside afterwards.
      run="$work/run"
      dir="$work/out_$side/$model/$i"
      rm -rf "$run" "$dir"
      mkdir -p "$run" "$(dirname "$dir")"
      build="$a"
      [ "$side" = b ] && build="$b"
      # shellcheck disable=SC2086
      (cd "$models" && "$build/compiler/corvask" "$model" -force -destdir "$run" $opts >"$run/console.txt" 2>&1;
       echo "exit $?" >>"$run/console.txt") || true
      mv "$run" "$dir"
    done
    agree "$model with options '$opts'" "$model/$i"
  done
}

all_mixes=("${!option_mixes[@]}")
full_models=0
for skl in "$models"/*.skl; do
  compare "$(basename "$skl" .skl)" "${all_mixes[@]}"
  full_models=$((full_models + 1))
done

# The sweep: model n takes mixes k, k+5 and k+10 with k = n mod 15, so
# consecutive models take different mixes and every mix meets small and
# large models alike.
mixes=${#option_mixes[@]}
sweep_models=0
for segments in $(seq 3 110); do
  for pose in walk still; do
    name="s${segments}$pose"
    flag=""
    [ "$pose" = still ] && flag="--still"
    # shellcheck disable=SC2086
    "$a/tools/make-example" "$models" --segments "$segments" $flag --name "$name" >/dev/null
    k=$((sweep_models % mixes))
    compare "$name" "$k" "$(((k + 5) % mixes))" "$(((k + 10) % mixes))"
    rm -f "$models/$name.skl" "$models/$name.skd"
    sweep_models=$((sweep_models + 1))
  done
done

# Whole command lines, as typed, for the reading of the options: missing
# values, unknown options, option names as the model name, the ignore file
# and the paths, each run twice in a fresh folder holding the example (the
# second run shows the up-to-date decision).
command_lines=(
  ""
  "hero -scale"
  "hero -verbose -reverse -maxbones"
  "hero -ignore skip.txt -verbose -destdir out"
  "hero -ignore missing.txt -destdir"
  "hero -ignore skip.txt -dest"
  "hero -ignore bad.txt -verbose -dest"
  "hero -ignore skip.txt -ignore other.txt -verbose -force"
  "hero -verbose -offset 1 2"
  "hero -verbose -offset 1 2 3 -force"
  "hero -verbose -origin"
  "hero -verbose -uv"
  "hero -uvb"
  "hero -bones -uv hero"
  "hero -bones hero -uv hero -verbose -force -destdir out2"
  "hero -uvb hero -verbose -force -md4"
  "hero -zz -verbose -offset -1 -2 -3 - -3 -x -FORCE plain"
  "-md4"
  "-md4 -verbose"
  "hero -VERBOSE -Force -destdir o3 -fps 0"
  "hero -verbose -destdir o4"
  "hero -verbose -fps abc -scale x -maxbones 99999999999 -weightthreshold -1 -destdir o5 -force"
  "hero -dest out/deep/x -verbose -force"
  "hero -dest x -dest y -force -verbose"
  "hero -verbose -baseframe -force -origin tag_head -ignoreflags"
  "hero -verbose -noorigin -zerox -zeroy -zeroz -clearx -cleary -clearz -clearxy -noclampz -mds -md4 -force -loop"
  "nothing -verbose"
  "hero -destdir"
)
for i in "${!command_lines[@]}"; do
  for side in a b; do
    run="$work/run"
    dir="$work/out_$side/command_line/$i"
    rm -rf "$run" "$dir"
    mkdir -p "$run" "$(dirname "$dir")"
    cp "$root/examples/hero.skl" "$root/examples/hero.skd" "$run/"
    printf 'skin_b "eye lash"\n' >"$run/skip.txt"
    printf 'x\n' >"$run/other.txt"
    printf 'a,' >"$run/bad.txt"
    build="$a"
    [ "$side" = b ] && build="$b"
    # shellcheck disable=SC2086
    (cd "$run" && for pass in 1 2; do
       "$build/compiler/corvask" ${command_lines[$i]} >"console$pass.txt" 2>&1
       echo "exit $?" >>"console$pass.txt"
     done) || true
    mv "$run" "$dir"
  done
  agree "command line 'corvask ${command_lines[$i]}'" "command_line/$i"
done

echo "$((full_models + sweep_models)) models ($full_models with every option mix, $sweep_models in the sweep)," \
  "${#command_lines[@]} command lines, $runs runs"
echo "$((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

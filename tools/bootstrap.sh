#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing, and the
# npm package of the glTF check (the Khronos validator) the tests run.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev nlohmann-json3-dev
          libmeshoptimizer-dev ccache clang libclang-rt-14-dev
          libcairo2-dev fonts-dejavu-core libtinygltf-dev nodejs locales
          libassimp-dev assimp-testmodels)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
# Some builds of the nodejs package carry npm; Debian's own does not.
if ! command -v npm >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq npm
fi

gltf_check="$(dirname "$0")/gltf_check"
if [ ! -d "$gltf_check/node_modules/gltf-validator" ]; then
  echo "Installing the glTF validator (npm)"
  npm ci --prefix "$gltf_check" --no-audit --no-fund
fi

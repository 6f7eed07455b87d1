#!/usr/bin/env bash
# Installs the Debian 12 packages ch8bis needs to build and run it; with
# --tests also those its test suite needs (poppler, Xvfb, clang's sanitizers).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libsimpleini-dev
  fonts-liberation2 fonts-dejavu-core
)
if [ "${1:-}" = --tests ]; then
  packages+=(poppler-utils xvfb xauth xdotool x11-utils clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

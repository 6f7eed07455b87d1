#!/usr/bin/env bash
# Builds the Debian package of ch8bis from this tree: ch8bis_<version>_amd64.deb
# and its debug symbols, put in build-deb/ (or the folder given). The tree is
# copied first, so that neither it nor the folder above it gets the build's
# leftovers.
# Usage: scripts/package.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-build-deb}" && cd "${1:-build-deb}" && pwd)
version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/ch8bis-$version
mkdir "$tree"
tar --exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude='./debian/ch8bis' \
  --exclude='./debian/.debhelper' --exclude='./debian/tmp' -cf - . | tar -xf - -C "$tree"
(cd "$tree" && dpkg-buildpackage -us -uc -b -jauto)
rm -f "$out"/ch8bis*_"$version"_*.deb "$out"/ch8bis_"$version"_*.{buildinfo,changes}
mv "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$out"/
ls "$out"

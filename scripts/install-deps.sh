#!/usr/bin/env bash
# Installs the Debian 12 packages ch8bis needs to build and run it; with
# --tests also those its test suite needs (poppler, Xvfb, openbox, clang's
# sanitizers, a CUPS spooler the tests start on their own, the Debian
# packaging tools).
set -euo pipefail

optional=()

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev qt6-translations-l10n qt6-l10n-tools
  libsimpleini-dev libcups2-dev libcsv-dev libxlsxwriter-dev libqt6sql6-sqlite libzip-dev libsqlite3-dev
  fonts-liberation2 fonts-dejavu-core
)
if [ "${1:-}" = --tests ]; then
  packages+=(poppler-utils xvfb xauth xdotool x11-utils libxcb1-dev openbox clang clang-tidy libclang-rt-14-dev)
  # The Debian package: built, checked by lintian, its menu entry and AppStream data validated.
  packages+=(debhelper dpkg-dev fakeroot lintian desktop-file-utils appstream)
  # The spooler test skips without these, and the spreadsheet test without
  # LibreOffice, Gnumeric and openpyxl; a machine that cannot install them (a
  # daemon that will not start in a container, say) still runs the rest.
  optional=(cups-daemon cups-client cups-ipp-utils
    libreoffice-calc-nogui gnumeric python3-openpyxl)
fi

missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
mapfile -t needed < <(missing "${packages[@]}")
mapfile -t wanted < <(missing "${optional[@]}")
[ ${#needed[@]} -eq 0 ] && [ ${#wanted[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if [ ${#needed[@]} -gt 0 ]; then
  $sudo apt-get install -y -qq --no-install-recommends "${needed[@]}"
fi
if [ ${#wanted[@]} -gt 0 ]; then
  $sudo apt-get install -y -qq --no-install-recommends "${wanted[@]}" ||
    echo "note: ${wanted[*]} not installed; the tests that need them will be skipped"
fi

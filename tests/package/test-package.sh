#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built: lintian (errors
# and warnings fail), the menu entry and the AppStream data validated, the
# program stripped with its symbols in the -dbgsym package; then unpacks it
# into a throwaway root and starts it there with a fresh home folder, which
# must get the slip folder with the register and ~/.config/ch8bis with the
# settings, and INFO the guide of the package.
# Usage: test-package.sh <folder holding the .deb and .changes files>
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
debs=$(readlink -f "$1")
for tool in lintian desktop-file-validate appstreamcli Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 0; }
done
fail() { echo "$*"; exit 1; }
deb=$(ls "$debs"/ch8bis_*_amd64.deb)
dbgsym=$(ls "$debs"/ch8bis-dbgsym_*_amd64.deb)
changes=$(ls "$debs"/ch8bis_*_amd64.changes)

# Every library the set-up script installs for the build is one the package
# build asks for, so that a build machine with nothing else builds it too.
source=$here/../..
for dev in $(sed -n '/^packages=(/,/^)/p' "$source/scripts/install-deps.sh" | grep -o '[a-z0-9.+-]*-dev'); do
  grep -q "^[[:space:]]*$dev,\?\$" "$source/debian/control" ||
    { echo "debian/control: Build-Depends lacks $dev"; exit 1; }
done

lintian --fail-on error,warning --info "$changes"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg -x "$deb" "$root"
dpkg -x "$dbgsym" "$work/dbgsym"
desktop-file-validate "$root/usr/share/applications/ch8bis.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml

readelf -S "$root/usr/bin/ch8bis" | grep -q '\.debug_info' && fail "/usr/bin/ch8bis is not stripped"
find "$work/dbgsym/usr/lib/debug/.build-id" -name '*.debug' | grep -q . || fail "no debug symbols"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6sql6-sqlite qt6-translations-l10n fonts-liberation2 libqt6gui6 libcups2 \
  libqt6charts6 libxlsxwriter4 libzip4 libsqlite3-0; do
  [[ $depends == *"$need"* ]] || fail "Depends lacks $need: $depends"
done

# Removing or purging the package runs nothing that could reach a user's files.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(pre|post)(inst|rm)$' &&
  fail "the package has maintainer scripts"

export HOME=$work/home
mkdir -p "$HOME"
"$here/../app/install/first-start.sh" "$root/usr/bin/ch8bis" "$HOME/.config/ch8bis" \
  "$root/usr/share/ch8bis/leggimiprima_CH8_BIS.pdf"
[ ! -e "$root/usr/bin/Allinea.ini" ] || fail "settings written beside the installed program"
echo "package test passed: $(basename "$deb")"

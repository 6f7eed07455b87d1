#!/usr/bin/env bash
# Runs a test program as the unprivileged user "nobody", for the cases that
# root, who writes in read-only folders, cannot show: a read-only disk, a
# folder of another user. Exits 77 (skipped) unless run as root with setpriv.
# Usage: as-another-user.sh <test program> [arguments]
set -euo pipefail
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "skipped: needs root and setpriv"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The build folder may be one that other users cannot enter.
program=$work/$(basename "$1")
cp "$1" "$program"
shift
mkdir "$work/home"
chown nobody "$work/home"
chmod 755 "$work" "$program"
cd "$work/home"
HOME=$work/home TMPDIR=$work/home setpriv --reuid=nobody --regid=nogroup --clear-groups \
  "$program" "$@"

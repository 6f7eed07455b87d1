#!/bin/sh
# Runs a test program with CH8BIS_SMALL_DISKS naming a folder that holds two
# disks of its own, mounted where only the program sees them: "full", with no
# room left, and "readonly". Skips (77) where no private mount can be made.
base=$(mktemp -d) || exit 1
trap 'rm -rf "$base"' EXIT
mkdir "$base/full" "$base/readonly"
unshare --map-root-user --mount true 2>/dev/null || {
  echo "no private mounts here: skipped"; exit 77
}
unshare --map-root-user --mount sh -c '
  base=$1; shift
  mount -t tmpfs -o size=64k tmpfs "$base/full" &&
    mount -t tmpfs -o ro,size=16k tmpfs "$base/readonly" || {
    echo "no small disks here: skipped"; exit 77
  }
  # Fill the disk to its last block.
  dd if=/dev/zero of="$base/full/filler" bs=4096 2>/dev/null
  CH8BIS_SMALL_DISKS=$base exec "$@"
' sh "$base" "$@"

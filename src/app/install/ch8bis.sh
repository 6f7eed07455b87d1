#!/bin/sh
# Starts ch8bis from its own folder: the register "salvatox1.dati" and the
# information document are looked for in the current directory.
here=$(dirname "$(readlink -f "$0")")
cd "$here" || exit 1
exec ./ch8bis "$@"

#!/usr/bin/env bash
# make demo: the program started in a fresh directory of made-up game files, so that the three
# steps can be tried without the game; what the files hold is shown before and after.
#   tools/demo.sh BUILD_DIR     (BUILD_DIR holds korvelin and korvelin-samples)
set -euo pipefail
build=$(cd "${1:?usage: tools/demo.sh BUILD_DIR}" && pwd)

# A plain 8.3 name, so that the picker shows the directory as it is.
dir=$(mktemp -d "${TMPDIR:-/tmp}/KVDXXXXX")
files=(FOUR.SCN THREE.SCN TWO.SCN FOUR.EML)
show() { (cd "$dir" && "$build/korvelin" show "${files[@]}" </dev/null) || true; }  # needs no stdin

echo "Demo files in $dir:"
"$build/korvelin-samples" "$dir"
echo
echo "What they hold:"
show
echo
echo "In the program: F1 on FOUR.SCN shows four numbers; F3 on FOUR.EML, type them,"
echo "F10. Esc leaves the program, and then you see what the files hold."

status=0
(cd "$dir" && "$build/korvelin") || status=$?

echo
echo "What the demo files hold now:"
show
echo "The demo files are in $dir"
exit "$status"

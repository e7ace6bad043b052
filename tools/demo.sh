#!/usr/bin/env bash
# make demo: the program started in a fresh directory of made-up game files, so that the three
# steps can be tried without the game; afterwards what the files hold then.
#   tools/demo.sh BUILD_DIR     (BUILD_DIR holds korvelin and korvelin-samples)
set -euo pipefail
build=$(cd "${1:?usage: tools/demo.sh BUILD_DIR}" && pwd)

# A plain 8.3 name, so that the picker shows the directory as it is.
dir=$(mktemp -d "${TMPDIR:-/tmp}/KVDXXXXX")
echo "Demo files in $dir:"
"$build/korvelin-samples" "$dir"
echo "Try F1 on FOUR.SCN, then F3 on FOUR.EML with the four numbers F1 showed, F10; Esc quits."

status=0
(cd "$dir" && "$build/korvelin") || status=$?

echo
echo "What the demo files hold now:"
# stdin away from the terminal: show needs none.
(cd "$dir" && "$build/korvelin" show FOUR.SCN THREE.SCN TWO.SCN FOUR.EML </dev/null) || true
echo "The demo files are in $dir"
exit "$status"

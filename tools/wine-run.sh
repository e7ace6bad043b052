#!/usr/bin/env bash
# Runs a program of the Windows build under wine, in a pseudo-terminal of its own (wine gives a
# program a console only when it runs on a terminal), with the build directory's own wine
# prefix, made on first use. The program's standard output and error are this script's, not the
# console's (so they hold its bytes, free of the console's drawing); the exit status is its own.
# The console is the program's alone, as one Explorer opens: korvelin.exe is told not to wait for
# a key before it closes.
#   tools/wine-run.sh BUILD_DIR PROGRAM.exe [ARGUMENT...]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" KORVELIN_NO_PAUSE=1
wine=$(command -v wine64 || command -v wine)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the wine prefix $WINEPREFIX" >&2
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w
fi
command="$(printf '%q ' "$wine" "$@") >&3 2>&4"
# No standard input is passed on: the program reads its console, not the caller's pipe. Nor may
# script(1) see one end: it would type the terminal's end-of-file character (to wine, a key) into
# the console. A pipe that this very process also holds open for writing never ends.
fifo=$(mktemp -u)
mkfifo "$fifo"
exec 5<>"$fifo"
rm -f "$fifo"
exec script -qefc "$command" /dev/null 3>&1 4>&2 <&5 5<&- >/dev/null

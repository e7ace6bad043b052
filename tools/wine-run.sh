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
# err+virtual: wine's own word when it could not start a program at all (below).
export WINEPREFIX="$build/wine" WINEDEBUG=-all,err+virtual WINEDLLOVERRIDES="mscoree,mshtml=" \
  KORVELIN_NO_PAUSE=1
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
# Now and then wine cannot set up a new process ("wine: failed to map the shared user data",
# status 1) and the program never runs: that start is made again, a few times at most, and
# noted in the build directory's wine-restarts.log (the caller's standard error holds the
# program's bytes only). The program's standard error is held until its end to tell the two
# apart.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for try in 1 2 3 4 5; do
  status=0
  script -qefc "$command" /dev/null 3>&1 4>"$errors" <&5 >/dev/null || status=$?
  if [ "$status" -ne 1 ] || ! grep -q '^wine: failed to' "$errors"; then break; fi
  echo "wine could not start $* (try $try): $(grep -m1 '^wine: failed to' "$errors")" \
    >>"$build/wine-restarts.log"
done
if grep -q '^[0-9a-f]*:err:virtual:' "$errors"; then
  grep -v '^[0-9a-f]*:err:virtual:' "$errors" >&2 || true
else
  cat "$errors" >&2
fi
exit "$status"

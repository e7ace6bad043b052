#!/usr/bin/env bash
# Makes sure what the build needs is on this machine. Missing Debian packages are installed when
# we are root; otherwise the exact command is printed and we stop.
#   tools/deps.sh run    what building and running the program needs
#   tools/deps.sh test   that, plus the test, benchmark, fuzz and end-to-end tools
#   tools/deps.sh stress that, plus gdb for the stress run's backtraces
#   tools/deps.sh bench  that of test, plus nnn, whose peak memory the scan's benchmark sets
#                        beside ours (make bench runs without it, and says it skipped it)
#   tools/deps.sh deb    that of run, plus what builds and checks the Debian package
#   tools/deps.sh windows that of run, plus the MinGW-w64 cross compiler, wine to run the Windows
#                        build's tests, GoogleTest's sources to build them with, and zip
set -euo pipefail
what=${1:-run}

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
check() { have_pkg "$1" || need+=("$1"); }

for p in cmake make g++ libncurses-dev; do check "$p"; done
if [ "$what" = test ] || [ "$what" = stress ] || [ "$what" = bench ]; then
  # kitty-terminfo: xterm-kitty, the one terminal type of the end-to-end matrix that ncurses-base
  # does not describe; bash-completion: the completion is tested with its helpers and without;
  # groff-base: the man page is set as man sets it
  for p in libgtest-dev libgmock-dev libbenchmark-dev tmux clang libclang-rt-dev procps \
    kitty-terminfo bash-completion groff-base; do
    check "$p"
  done
fi

if [ "$what" = stress ]; then check gdb; fi
if [ "$what" = bench ]; then check nnn; fi
if [ "$what" = windows ]; then
  # wine: the 64-bit wine (wine64) and its launcher; bsdutils: script(1), the pseudo-terminal
  # every Windows test runs in
  for p in g++-mingw-w64-x86-64-posix wine wine64 googletest zip bsdutils; do check "$p"; done
fi
if [ "$what" = deb ]; then
  for p in dpkg-dev lintian; do check "$p"; done
fi

[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
  echo "Installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}"
else
  echo "Missing build dependencies. Install them with:" >&2
  echo "  sudo apt-get install ${need[*]}" >&2
  exit 1
fi

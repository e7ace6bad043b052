#!/usr/bin/env bash
# The command line of the Windows build under wine against the Linux build's: every command, on
# the sample files, must give the same exit status, the same bytes on standard output and error,
# and leave the same bytes in every file. Each case runs in a fresh copy of the samples, for
# each build, in that directory.
#   tests/windows/command_line_compare.sh LINUX_KORVELIN KORVELIN_SAMPLES WINDOWS_BUILD_DIR
set -euo pipefail
linux=$(realpath "$1")
samples=$(realpath "$2")
windows_build=$(realpath "$3")
wine_run="$(dirname "$(realpath "$0")")/../../tools/wine-run.sh"
exe="$windows_build/korvelin.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8  # the arguments' bytes reach wine's UTF-16 command line as UTF-8

failures=0
cases=0

# One case: the steps are separated by ";" (each a command line of its own, run one after the
# other in the same directory); the outcome of every step and the files at the end are compared.
run_case() {
  local name=$1 steps=$2
  cases=$((cases + 1))
  for side in linux windows; do
    local dir="$work/$cases-$side"
    mkdir -p "$dir/files"
    "$samples" "$dir/files" >/dev/null
    printf 'caf\xc3\xa9' >"$dir/files/Caf"$'\xc3\xa9'".scn"
    mkdir "$dir/files/sub" "$dir/files/A.SCN"
    cp "$dir/files/FOUR.SCN" "$dir/files/sub/"
    cp "$dir/files/FOUR.TXT" "$dir/files/sub/four.txt"  # the title, found whatever its case
    cp "$dir/files/FOUR.SCN" "$dir/files/LOCKED.SCN"
    chmod a-w "$dir/files/LOCKED.SCN"
    local i=0
    IFS=';' read -ra parts <<<"$steps"
    for step in "${parts[@]}"; do
      i=$((i + 1))
      read -ra args <<<"$step"
      set +e
      if [ "$side" = linux ]; then
        # Unquoted: the shell expands a wildcard, which the Windows build does itself.
        # shellcheck disable=SC2068
        (cd "$dir/files" && "$linux" ${args[@]} >"$dir/out$i" 2>"$dir/err$i")
      else
        (cd "$dir/files" && "$wine_run" "$windows_build" "$exe" "${args[@]}" >"$dir/out$i" 2>"$dir/err$i")
      fi
      echo $? >"$dir/status$i"
      set -e
    done
    chmod -R u+w "$dir/files"
    (cd "$dir/files" && find . -type f | sort | xargs sha256sum) >"$dir/bytes"
  done
  local l="$work/$cases-linux" w="$work/$cases-windows" same=1
  for f in $(cd "$l" && ls out* err* status* bytes); do
    if ! cmp -s "$l/$f" "$w/$f"; then
      same=0
      echo "--- $name: $f differs (Linux, then Windows)"
      diff <(od -c "$l/$f" | head -20) <(od -c "$w/$f" | head -20) || true
    fi
  done
  if [ $same = 1 ]; then
    echo "same: $name"
  else
    failures=$((failures + 1))
  fi
}

run_case "help" "--help"
run_case "short help" "-h"
run_case "version" "--version"
run_case "short version" "-V"
run_case "no such command" "frobnicate FOUR.SCN"
run_case "no file" "show"
run_case "bad number" "restore FOUR.SCN 1 2 3 x"
run_case "show every sample" "show FOUR.SCN THREE.SCN TWO.SCN FOUR.EML"
run_case "show as JSON" "show --json FOUR.SCN THREE.SCN TWO.SCN FOUR.EML"
run_case "show a missing file, a directory, a non-ASCII name" "show MISSING.SCN A.SCN Caf"$'\xc3\xa9'".scn nodir/X.SCN"
run_case "show in a sub-directory" "show sub/FOUR.SCN"
run_case "show by wildcards" "show --json *O*.SCN sub/F*.?CN *.EML"
run_case "a wildcard that matches nothing" "show *.XYZ"
run_case "prepare a dry run" "prepare --dry-run FOUR.SCN"
run_case "prepare" "prepare FOUR.SCN"
run_case "prepare as JSON" "prepare --json THREE.SCN"
run_case "prepare refused" "prepare TWO.SCN"
run_case "prepare the other kind" "prepare FOUR.EML"
run_case "prepare a read-only file" "prepare LOCKED.SCN"
run_case "prepare, then restore" "prepare FOUR.SCN;restore FOUR.SCN 7 1 12 0;show FOUR.SCN"
run_case "restore refused" "restore FOUR.SCN 7 1 12 0"
run_case "restore out of range" "restore TWO.SCN 32 0 1 2"
run_case "make-eml" "make-eml FOUR.EML 7 1 12 0"
run_case "make-eml with every option, as JSON" \
  "make-eml --json --prestige 100,200,300,400 --start-player 2 --turn 5 FOUR.EML 7 1 12 0;show --json FOUR.EML"
run_case "make-eml a dry run" "make-eml --dry-run FOUR.EML 7 1 12 0"
run_case "make-eml the other kind" "make-eml FOUR.SCN 7 1 12 0"
run_case "each step twice, with backups" \
  "prepare --backup FOUR.SCN;prepare FOUR.SCN;show FOUR.SCN;make-eml --backup FOUR.EML 7 1 12 0;make-eml FOUR.EML 7 1 12 0;make-eml --again FOUR.EML 7 1 12 0"

# Windows' own forms of a path name the same file: the output is Linux's for its path, with the
# path as given.
windows_path_case() {
  local windows_arg=$1 linux_arg=$2
  cases=$((cases + 1))
  local dir="$work/$cases"
  mkdir -p "$dir/files"
  "$samples" "$dir/files" >/dev/null
  mkdir "$dir/files/sub" && cp "$dir/files/FOUR.SCN" "$dir/files/sub/"
  cp "$dir/files/FOUR.TXT" "$dir/files/sub/four.txt"
  # @ is the directory as wine names it (the Unix root is drive Z:) with "\", % the same with "/".
  local at="Z:$dir/files"
  windows_arg=${windows_arg//@/${at//\//\\}}
  windows_arg=${windows_arg//%/$at}
  local status_l status_w
  (cd "$dir/files" && "$linux" show "$linux_arg" >"$dir/linux" 2>&1) && status_l=0 || status_l=$?
  (cd "$dir/files" && "$wine_run" "$windows_build" "$exe" show "$windows_arg" >"$dir/windows" 2>&1) &&
    status_w=0 || status_w=$?
  local want
  want=$(<"$dir/linux")
  want=${want//"$linux_arg"/"$windows_arg"}
  if [ "$status_l" = "$status_w" ] && [ "$want" = "$(<"$dir/windows")" ]; then
    echo "same: show $windows_arg"
  else
    failures=$((failures + 1))
    echo "--- show $windows_arg: status $status_l / $status_w"
    diff <(echo "$want") "$dir/windows" || true
  fi
}

windows_path_case 'sub\FOUR.SCN' sub/FOUR.SCN
windows_path_case '@\sub\FOUR.SCN' sub/FOUR.SCN
windows_path_case '%/sub/four.scn' sub/FOUR.SCN

# To a console the text is Unicode: the console shows a name's characters, whatever its code
# page. (Read back from the pseudo-terminal wine draws the console in.)
cases=$((cases + 1))
mkdir -p "$work/console" && printf 'x' >"$work/console/Caf"$'\xc3\xa9'".scn"
shown=$(cd "$work/console" && WINEPREFIX="$windows_build/wine" WINEDEBUG=-all KORVELIN_NO_PAUSE=1 \
  script -qefc "wine $(printf '%q' "$exe") show Caf"$'\xc3\xa9'".scn" /dev/null </dev/null |
  sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r') || true
if [[ "$shown" == *"korvelin: Caf"$'\xc3\xa9'".scn: file too short"* ]]; then
  echo "same: a name's characters on the console"
else
  failures=$((failures + 1))
  echo "--- the console shows: $shown"
fi

echo "$((cases - failures)) of $cases cases the same in both builds"
[ $failures = 0 ]

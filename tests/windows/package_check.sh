#!/usr/bin/env bash
# The Windows download as make windows leaves it: the zip holds korvelin.exe, README.txt and
# LICENSE.txt, the texts with Windows line ends only, README.txt within 78 columns; the exe is
# 64-bit and imports only DLLs that come with Windows.
#   tests/windows/package_check.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$1
zip=$(ls "$build"/korvelin-*-windows-x64.zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "--- $*"
  failures=$((failures + 1))
}

unzip -q "$zip" -d "$work"
[ "$(cd "$work" && ls | sort | tr '\n' ' ')" = "LICENSE.txt README.txt korvelin.exe " ] ||
  fail "the zip holds: $(cd "$work" && ls | tr '\n' ' ')"
cmp -s "$work/korvelin.exe" "$build/korvelin.exe" || fail "the zip's exe is not the one built"
for text in README.txt LICENSE.txt; do
  # Every line ends in CR LF: as many CRs as LFs, and no LF without its CR.
  lf=$(tr -cd '\n' <"$work/$text" | wc -c)
  crlf=$(grep -c $'\r$' "$work/$text" || true)
  [ "$lf" -gt 0 ] && [ "$lf" = "$crlf" ] || fail "$text: $lf lines, $crlf of them end in CR LF"
done
grep -q "MIT License" "$work/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
# Notepad's plain text: the version filled in, every line within 78 columns.
grep -q '@' "$work/README.txt" && fail "README.txt: a placeholder left: $(grep '@' "$work/README.txt")"
long=$(tr -d '\r' <"$work/README.txt" | awk 'length > 78 { print NR ": " $0 }')
[ -z "$long" ] || fail "README.txt: lines over 78 columns: $long"

objdump=x86_64-w64-mingw32-objdump
"$objdump" -f "$work/korvelin.exe" | grep -q "file format pei-x86-64" || fail "not a 64-bit exe"
# Windows' own DLLs; the C and C++ runtimes and threads are linked in.
allowed=" KERNEL32.dll USER32.dll SHELL32.dll ADVAPI32.dll msvcrt.dll "
for dll in $("$objdump" -p "$work/korvelin.exe" | sed -n 's/^\tDLL Name: //p'); do
  [[ "$allowed" == *" $dll "* ]] || fail "korvelin.exe imports $dll"
done

size=$(stat -c %s "$work/korvelin.exe")
echo "korvelin.exe: $size bytes; $(basename "$zip"): $(stat -c %s "$zip") bytes"
[ $failures = 0 ]

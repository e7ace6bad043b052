#!/usr/bin/env bash
# The Windows download as make windows leaves it: the zip holds korvelin.exe, README.txt and
# LICENSE.txt, the texts with Windows line ends only, README.txt within 78 columns; the exe is
# 64-bit, imports only DLLs that come with Windows, and carries its icon, version and manifest.
#   tests/windows/package_check.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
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

# What Explorer shows of the exe and what Windows reads before it runs it: the icon, the version
# (the project's "1.01" as 1,1,0,0) and the manifest, read back from the exe by windres.
resources=$(x86_64-w64-mingw32-windres -J coff -O rc -i "$work/korvelin.exe" | tr -d '\r')
version=$(basename "$zip" | sed 's/^korvelin-\(.*\)-windows-x64\.zip$/\1/')
numbers="${version%%.*}, $((10#${version#*.})), 0, 0"
copyright=$(grep -m1 '^Copyright ' "$work/LICENSE.txt" | tr -d '\r')
for want in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" \
  "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
  'VALUE "ProductName", "KORVELIN"' 'VALUE "FileDescription", "KORVELIN: ' \
  "VALUE \"LegalCopyright\", \"$copyright\"" 'VALUE "Comments", "Free software under the MIT License' \
  'VALUE "OriginalFilename", "korvelin.exe"' '1 24 /* RT_MANIFEST */' \
  'requestedExecutionLevel level=""asInvoker"" uiAccess=""false""' \
  'supportedOS Id=""{35138b9a-5d96-4fbd-8e2d-a2440225f93a}""' \
  'supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""' \
  '"\020\020\000\000", 1, 32' '"\040\040\000\000", 1, 32' '"\060\060\000\000", 1, 32'; do
  [[ "$resources" == *"$want"* ]] || fail "the exe's resources lack: $want"
done
# The manifest as Windows' loader reads it: wine's parses it when the program starts, and says
# what it does not understand. (The runner makes the wine prefix when there is none yet.)
"$(dirname "$(realpath "$0")")/../../tools/wine-run.sh" "$build" "$work/korvelin.exe" --version >/dev/null
loaded=$(cd "$work" && WINEPREFIX="$build/wine" WINEDEBUG=err+actctx,trace+actctx \
  KORVELIN_NO_PAUSE=1 script -qefc "wine korvelin.exe --version" /dev/null </dev/null 2>&1 |
  tr -d '\r')
[[ "$loaded" == *'parse_assembly_identity_elem name=L"KORVELIN.korvelin"'* ]] ||
  fail "wine did not read the exe's manifest"
if grep -a 'err:actctx' <<<"$loaded"; then fail "wine found the manifest wrong"; fi
# An empty drive gives an error, not Windows' "no disk" box: the exe itself asks for that (wine
# traces every call the exe makes into Windows; its image starts at 0x140000000).
calls=$(cd "$work" && WINEPREFIX="$build/wine" WINEDEBUG=+relay KORVELIN_NO_PAUSE=1 \
  script -qefc "wine korvelin.exe --version" /dev/null </dev/null 2>&1 |
  grep -a -c 'Call KERNEL32.SetErrorMode(00000001) ret=14' || true)
[ "$calls" -gt 0 ] || fail "korvelin.exe does not turn off the critical-error box"

size=$(stat -c %s "$work/korvelin.exe")
echo "korvelin.exe: $size bytes; $(basename "$zip"): $(stat -c %s "$zip") bytes"
[ $failures = 0 ]

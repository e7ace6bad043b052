#!/usr/bin/env bash
# The Windows build's scan under wine beside the Linux build's, on the same directories of 10 000
# and 100 000 *.scn files (every tenth a long name that needs an alias), and the size of the exe.
#   bench/hosts/scan_hosts.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
wine_run="$(dirname "$(realpath "$0")")/../../tools/wine-run.sh"  # wine's drive Z: is the Unix root
work=$(mktemp -d /tmp/kvbXXXXX)
trap 'rm -rf "$work"' EXIT

printf '%-8s %-22s %12s %14s\n' entries build first_page_ms long_listing_ms
for n in 10000 100000; do
  dir="$work/d$n"
  mkdir "$dir"
  (cd "$dir" && for ((i = 0; i < n; i++)); do
    if ((i % 10 == 0)); then : >"Saved Campaign $i.scn"; else : >"f$i.scn"; fi
  done)
  read -r l_first l_long l_count < <("$linux/scan_hosts" "$dir")
  read -r w_first w_long w_count < <("$wine_run" "$windows" "$windows/scan_hosts.exe" "Z:$dir" | tr -d '\r')
  [ "$l_count" = "$w_count" ] || echo "the builds listed $l_count and $w_count entries"
  printf '%-8s %-22s %12s %14s\n' "$n" "Linux" "$l_first" "$l_long"
  printf '%-8s %-22s %12s %14s\n' "$n" "Windows (wine)" "$w_first" "$w_long"
  printf '%-8s %-22s %12s %14s\n' "$n" "ratio Windows/Linux" \
    "$(awk "BEGIN { printf \"%.2f\", $w_first / $l_first }")" \
    "$(awk "BEGIN { printf \"%.2f\", $w_long / $l_long }")"
  rm -rf "$dir"
done
echo "korvelin.exe: $(stat -c %s "$windows/korvelin.exe") bytes"

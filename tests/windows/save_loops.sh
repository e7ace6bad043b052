#!/usr/bin/env bash
# Saves of korvelin.exe under wine that meet the world, on an e-mail game of the samples:
#   kills  `make-eml` killed (SIGKILL) at a random moment around its save: the game's name must
#          always name the old game or the whole new one (never missing, never a mix); the only
#          other file a kill may leave is the save's hidden copy, and the next save removes it;
#   pairs  two `make-eml` started together on one file: both succeed (never "file not found")
#          and both changes are kept (the turn lowered twice).
# Each loop runs in WORKERS directories at once; the figures are printed, any fault fails.
#   tests/windows/save_loops.sh KORVELIN_SAMPLES WINDOWS_BUILD_DIR [KILLS] [PAIRS] [WORKERS]
set -euo pipefail
samples=$(realpath "$1")
build=$(realpath "$2")
kills=${3:-2000}
pairs=${4:-500}
workers=${5:-4}
# Wine's errors in mapping a new process are kept: now and then, on a busy machine, wine fails to
# start a program at all ("failed to map the shared user data", status 1), which is no fault of
# the program's; such a start is made again, and counted.
export WINEPREFIX="$build/wine" WINEDEBUG=-all,err+virtual WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine)
exe="$build/korvelin.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One wine server for all, kept while the loops start and end their programs.
"$(command -v wineserver || echo /usr/lib/wine/wineserver)" -p10 || true  # or one runs already
korvelin() { "$wine" "$exe" "$@"; }
# Whether a run that ended with STATUS and wrote ERROR_FILE never became the program.
not_started() { [ "$1" -eq 1 ] && grep -q "wine: failed to" "$2"; }
# The command to its end, started again while wine cannot start it; its status.
whole_run() {
  local status
  for ((try = 0; try < 5; try++)); do
    status=0
    korvelin "${command[@]}" >/dev/null 2>whole.err || status=$?
    not_started "$status" whole.err || break
  done
  rm -f whole.err
  return "$status"
}

# The game at turn 49, and what one and two runs of the command leave. Made 4 MB long (bytes the
# save copies but never reads), so that the save's copy takes long enough for many kills to land
# in it.
mkdir "$work/base"
"$samples" "$work/base" >/dev/null
head -c 4000000 /dev/urandom >>"$work/base/FOUR.EML"
(cd "$work/base" && korvelin make-eml --turn 50 FOUR.EML 7 1 12 0 >/dev/null)
command=(make-eml --again FOUR.EML 7 1 12 0)
cp "$work/base/FOUR.EML" "$work/old"
(cd "$work/base" && korvelin "${command[@]}" >/dev/null)
cp "$work/base/FOUR.EML" "$work/once"
(cd "$work/base" && korvelin "${command[@]}" >/dev/null)
cp "$work/base/FOUR.EML" "$work/twice"
cmp -s "$work/once" "$work/twice" && { echo "each run must lower the turn" >&2; exit 1; }

# The names in a directory but the game.
others() { find "$1" -mindepth 1 -maxdepth 1 ! -name FOUR.EML -printf '%f\n'; }

# Kills in one directory; its tally is the last line: landed old new missing mixed left other
# (faults), then the old and the new games among the kills that landed.
kill_worker() {
  local dir=$1 rounds=$2 landed=0 old=0 new=0 missing=0 mixed=0 left=0 other=0 span=0 start
  local killed_old=0 killed_new=0 unstarted=0
  mkdir -p "$dir"
  cd "$dir"
  # How long one run takes here, at the most; the save is at its end.
  for ((i = 0; i < 3; i++)); do
    cp "$work/old" FOUR.EML
    start=$(date +%s%N)
    korvelin "${command[@]}" >/dev/null 2>&1
    span=$((span > 0 && span < ($(date +%s%N) - start) / 1000 ? span : ($(date +%s%N) - start) / 1000))
  done
  for ((round = 0; round < rounds; round++)); do
    cp "$work/old" FOUR.EML
    # Not through the function: the process killed must be the program itself.
    "$wine" "$exe" "${command[@]}" >/dev/null 2>run.err &
    local pid=$!
    # In the later part of the run: the load, the report, the save and the way out.
    local at=$((span / 2 + (RANDOM * 32768 + RANDOM) % (span * 6 / 10 + 1)))
    sleep "$(printf '%d.%06d' $((at / 1000000)) $((at % 1000000)))"
    kill -9 "$pid" 2>/dev/null || true
    local status=0
    wait "$pid" 2>/dev/null || status=$?
    if not_started "$status" run.err && ((unstarted < 50)); then
      unstarted=$((unstarted + 1))
      round=$((round - 1))
      continue
    fi
    [ "$status" -eq 137 ] && landed=$((landed + 1))
    # Not killed: it must have saved.
    if [ "$status" -ne 137 ] && [ "$status" -ne 0 ]; then
      other=$((other + 1))
      echo "kill $round: ended by itself with $status: $(cat run.err)" >&2
    fi
    if [ "$status" -eq 137 ] && cmp -s FOUR.EML "$work/old"; then killed_old=$((killed_old + 1)); fi
    if [ "$status" -eq 137 ] && cmp -s FOUR.EML "$work/once"; then killed_new=$((killed_new + 1)); fi
    if [ ! -e FOUR.EML ]; then
      missing=$((missing + 1))
      echo "kill $round: the game is missing" >&2
    elif cmp -s FOUR.EML "$work/old"; then
      old=$((old + 1))
    elif cmp -s FOUR.EML "$work/once"; then
      new=$((new + 1))
    else
      mixed=$((mixed + 1))
      echo "kill $round: neither the old game nor the new one" >&2
    fi
    rm -f run.err
    local names
    names=$(others .)
    if [ "$names" = ".FOUR.EML.korvelin-save" ]; then
      left=$((left + 1))
    elif [ -n "$names" ]; then
      other=$((other + 1))
      echo "kill $round: left $names" >&2
      find . -mindepth 1 -maxdepth 1 ! -name FOUR.EML -exec rm -f {} +
    fi
    # Now and then a whole save right after a kill: the lock the killed one held is free at once.
    if ((round % 25 == 0)); then
      cp "$work/old" FOUR.EML
      if ! whole_run || ! cmp -s FOUR.EML "$work/once"; then
        other=$((other + 1))
        echo "kill $round: the save after it failed" >&2
      fi
    fi
  done
  # A whole save removes what a killed one left.
  cp "$work/old" FOUR.EML
  whole_run || other=$((other + 1))
  [ -z "$(others .)" ] || { other=$((other + 1)); echo "a whole save left $(others .)" >&2; }
  echo "$landed $old $new $missing $mixed $left $other $killed_old $killed_new $unstarted"
}

# Pairs in one directory; its tally: pairs, both kept, lost, failed (with their statuses).
pair_worker() {
  local dir=$1 rounds=$2 kept=0 lost=0 failed=0 unstarted=0
  mkdir -p "$dir"
  cd "$dir"
  for ((round = 0; round < rounds; round++)); do
    cp "$work/old" FOUR.EML
    korvelin "${command[@]}" >/dev/null 2>a.err &
    local first=$!
    korvelin "${command[@]}" >/dev/null 2>b.err &
    local second=$! a=0 b=0
    wait "$first" || a=$?
    wait "$second" || b=$?
    if (not_started "$a" a.err || not_started "$b" b.err) && ((unstarted < 50)); then
      unstarted=$((unstarted + 1))
      round=$((round - 1))
      continue
    fi
    if [ "$a" -ne 0 ] || [ "$b" -ne 0 ]; then
      failed=$((failed + 1))
      echo "pair $round: statuses $a and $b: $(cat a.err b.err)" >&2
    elif cmp -s FOUR.EML "$work/twice"; then
      kept=$((kept + 1))
    else
      lost=$((lost + 1))
      echo "pair $round: a change was lost" >&2
    fi
  done
  rm -f a.err b.err
  echo "$rounds $kept $lost $failed $unstarted"
}

for ((w = 0; w < workers; w++)); do
  (kill_worker "$work/kill$w" $(((kills + workers - 1) / workers)) | tail -1 >"$work/kill$w.tally") &
  (pair_worker "$work/pair$w" $(((pairs + workers - 1) / workers)) | tail -1 >"$work/pair$w.tally") &
done
wait

read -r landed old new missing mixed left other killed_old killed_new unstarted_kills < <(cat "$work"/kill*.tally |
  awk '{for (i = 1; i <= NF; i++) s[i] += $i} END {for (i = 1; i <= 10; i++) printf "%d ", s[i]; print ""}')
read -r rounds kept lost failed unstarted_pairs < <(cat "$work"/pair*.tally |
  awk '{for (i = 1; i <= NF; i++) s[i] += $i} END {for (i = 1; i <= 5; i++) printf "%d ", s[i]; print ""}')
echo "kills: $((old + new + missing + mixed)) runs, $landed killed before they ended (old game" \
  "$killed_old, new game $killed_new); in all old game $old, new game $new, missing $missing," \
  "mixed $mixed; a hidden copy left $left times (the next save removed it); other faults" \
  "(another file left, a save not killed that failed) $other"
echo "pairs: $rounds pairs of two saves at once: both changes kept $kept, a change lost $lost," \
  "a save failed $failed"
echo "wine could not start the program (rounds made again): $unstarted_kills in the kills," \
  "$unstarted_pairs in the pairs"
[ $((missing + mixed + other + lost + failed)) -eq 0 ] && [ "$kept" -eq "$rounds" ]

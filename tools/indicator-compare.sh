#!/usr/bin/env bash
# Compares the values every indicator pane shows over 10,000 bars with those
# of another build (bench/dump/IndicatorDump.cpp prints them).
#
#   tools/indicator-compare.sh BUILD          against bench/dump/indicator-values.txt
#   tools/indicator-compare.sh BUILD REV      against the build of git revision REV
#                                             (built in a scratch folder, Release)
#
# BUILD is a build folder configured with -DQA_BENCH=ON. Exit 0 when every
# pane, view and line gives the same bits; else the differing lines and, for
# the first differing pane, its first differing bars.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:?usage: indicator-compare.sh BUILD [REV]}
REV=${2:-}
JOBS=${QA_JOBS:-2}

nice ninja -C "$BUILD" -j "$JOBS" indicator-dump >/dev/null
NEW="$BUILD/bench/indicator-dump"
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

if [ -n "$REV" ]; then
  mkdir -p "$SCRATCH/src"
  git -C "$ROOT" archive "$REV" | tar -x -C "$SCRATCH/src"
  # The dump tool as it is now, in case REV predates it.
  mkdir -p "$SCRATCH/src/bench/dump"
  cp "$ROOT/bench/dump/IndicatorDump.cpp" "$SCRATCH/src/bench/dump/"
  grep -q indicator-dump "$SCRATCH/src/bench/CMakeLists.txt" || \
    sed -n '/^# The values every indicator pane/,$p' "$ROOT/bench/CMakeLists.txt" >> "$SCRATCH/src/bench/CMakeLists.txt"
  cmake -S "$SCRATCH/src" -B "$SCRATCH/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQA_BENCH=ON -DQA_TESTS=OFF >/dev/null
  nice ninja -C "$SCRATCH/build" -j "$JOBS" indicator-dump >/dev/null
  OLD="$SCRATCH/build/bench/indicator-dump"
  "$OLD" > "$SCRATCH/before.txt"
else
  OLD=""
  cp "$ROOT/bench/dump/indicator-values.txt" "$SCRATCH/before.txt"
fi
"$NEW" > "$SCRATCH/after.txt"

if cmp -s "$SCRATCH/before.txt" "$SCRATCH/after.txt"; then
  echo "same values: $(grep -vc titles "$SCRATCH/after.txt") lines of 10,000-bar values and $(grep -c titles "$SCRATCH/after.txt") title sets"
  exit 0
fi
echo "values differ:"
diff "$SCRATCH/before.txt" "$SCRATCH/after.txt" | head -40
if [ -n "$OLD" ]; then
  first=$(diff "$SCRATCH/before.txt" "$SCRATCH/after.txt" | awk '/^[<>]/{print $2, $3; exit}')
  # shellcheck disable=SC2086
  diff <("$OLD" $first) <("$NEW" $first) | head -20 || true
fi
exit 1

#!/usr/bin/env bash
# Starts each of the three programs of a build on a virtual desktop (Xvfb
# with openbox), as a user starts them from a program folder, and checks
# that its first window is mapped: the live module "QaLive.so" loaded into
# it and GTK showed the window. The modules ("QaLive.so", and "QaWeb.so"
# that it loads with the first web page) are copied beside each program,
# as an installed folder has them. A program that ends first, or shows nothing
# within the wait, fails the check with its standard error.
#
#   tools/start-check.sh BUILD [SECONDS]
set -euo pipefail
BUILD=$(cd "${1:?build folder}" && pwd)
WAIT=${2:-60}
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "start check: $tool is missing" >&2; exit 1; }
done
WORK=$(mktemp -d /tmp/qa-start-check.XXXXXX)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# A free display number: the first without a lock file.
NUM=90
while [ -e "/tmp/.X$NUM-lock" ] || [ -e "/tmp/.X11-unix/X$NUM" ]; do NUM=$((NUM + 1)); done
Xvfb ":$NUM" -screen 0 1280x900x24 -nolisten tcp >"$WORK/xvfb.txt" 2>&1 &
PIDS+=($!)
export DISPLAY=":$NUM"
unset WAYLAND_DISPLAY QA_HEADLESS
for _ in $(seq 1 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$WORK/openbox.txt" 2>&1 &
PIDS+=($!)

failed=0
# program folder, executable name: waits for a mapped window of the program.
check() {
  local name=$1 folder=$2 exe=$3
  local err="$WORK/$name.err"
  QA_HOME="$folder" "$folder/$exe" >"$WORK/$name.out" 2>"$err" &
  local pid=$!
  local seen=""
  for _ in $(seq 1 $((WAIT * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    seen=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
    [ -n "$seen" ] && break
    sleep 0.1
  done
  if [ -n "$seen" ]; then
    echo "start check: $exe shows \"$(xdotool getwindowname "$seen" 2>/dev/null || true)\""
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  elif kill -0 "$pid" 2>/dev/null; then
    echo "start check: $exe showed no window within $WAIT s" >&2
    sed 's/^/  /' "$err" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    failed=1
  else
    local status=0
    wait "$pid" || status=$?
    echo "start check: $exe ended with status $status before showing a window" >&2
    sed 's/^/  /' "$err" >&2
    failed=1
  fi
}

# QaStock.exe in a folder holding only its settings: the splash, then the
# disclaimer.
mkdir -p "$WORK/qastock"
cp "$BUILD/app/QaStock.exe" "$WORK/qastock/"
[ -f "$BUILD/app/QaLive.so" ] && cp "$BUILD/app/QaLive.so" "$WORK/qastock/"
[ -f "$BUILD/app/QaWeb.so" ] && cp "$BUILD/app/QaWeb.so" "$WORK/qastock/"
printf '[Setting]\nGPSJXZ=2\n' >"$WORK/qastock/QaStock.ini"
chmod 600 "$WORK/qastock/QaStock.ini"
check qastock "$WORK/qastock" QaStock.exe

# QaUpdate.exe started by the user in the program folder: its window.
mkdir -p "$WORK/qaupdate"
cp "$BUILD/updater/QaUpdate.exe" "$WORK/qaupdate/"
[ -f "$BUILD/app/QaLive.so" ] && cp "$BUILD/app/QaLive.so" "$WORK/qaupdate/"
[ -f "$BUILD/app/QaWeb.so" ] && cp "$BUILD/app/QaWeb.so" "$WORK/qaupdate/"
check qaupdate "$WORK/qaupdate" QaUpdate.exe

# KuoClient.exe: the login dialog.
mkdir -p "$WORK/kuoclient"
cp "$BUILD/cardroom/KuoClient.exe" "$WORK/kuoclient/"
[ -f "$BUILD/app/QaLive.so" ] && cp "$BUILD/app/QaLive.so" "$WORK/kuoclient/"
[ -f "$BUILD/app/QaWeb.so" ] && cp "$BUILD/app/QaWeb.so" "$WORK/kuoclient/"
check kuoclient "$WORK/kuoclient" KuoClient.exe

exit $failed

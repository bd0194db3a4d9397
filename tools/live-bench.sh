#!/usr/bin/env bash
# live-bench.sh BUILD [--stocks N] [--seconds S] [--push-ms MS]
#
# The live program's own costs, measured from outside as a user's machine
# sees them: QaStock.exe on a virtual X display (Xvfb with openbox) logs in
# to the quote test server (a synthetic market of N stocks, default 5000),
# then
#   1. idle: nothing happens for S seconds (default 30): the CPU it takes;
#   2. pushes: the server pushes the subscribed real-time records every MS
#      (default 1000) for S seconds: CPU per push (beyond idle) and the
#      growth of the resident memory.
# BUILD holds app/QaStock.exe, tools/qa-cli and tests/quote-test-server
# (an optimised build: `./qa.sh bench` makes build/release and runs this).
# CPU is the run time the scheduler counted for each of the program's threads
# (/proc/PID/task/*/schedstat, nanoseconds); without schedstat, user + system
# time from /proc/PID/stat (in clock ticks, 10 ms here: too coarse for a
# push).
set -uo pipefail
BUILD=${1:?build folder}; shift
STOCKS=5000; SECONDS_RUN=30; PUSH_MS=1000
while [ $# -gt 0 ]; do
  case $1 in
    --stocks) STOCKS=$2; shift;;
    --seconds) SECONDS_RUN=$2; shift;;
    --push-ms) PUSH_MS=$2; shift;;
    *) echo "unknown option $1" >&2; exit 2;;
  esac
  shift
done
EXE=$BUILD/app/QaStock.exe; CLI=$BUILD/tools/qa-cli; SRV=$BUILD/tests/quote-test-server
for p in "$EXE" "$CLI" "$SRV"; do [ -x "$p" ] || { echo "missing $p" >&2; exit 1; }; done
for t in Xvfb xdotool openbox; do command -v "$t" >/dev/null || { echo "missing $t" >&2; exit 1; }; done
HZ=$(getconf CLK_TCK)
WORK=$(mktemp -d /tmp/live-bench.XXXXXX)
XPID=; WPID=; SPID=; APID=
stop_all() {
  for p in $APID $SPID $WPID $XPID; do kill "$p" 2>/dev/null; done
  for p in $APID $SPID $WPID $XPID; do wait "$p" 2>/dev/null; done
  APID=; SPID=; WPID=; XPID=
}
trap 'stop_all; rm -rf "$WORK"' EXIT

# CPU nanoseconds of process $1 so far.
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END{printf "%.0f\n", s}'
  else
    awk -v hz="$HZ" '{printf "%.0f\n", ($14 + $15) * 1e9 / hz}' "/proc/$1/stat" 2>/dev/null || echo 0
  fi
}
rss_kb() { awk '/^VmRSS:/{print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
# Wake-ups so far: the context switches of the main thread, and of all the
# program's threads (each wait that ends is one).
wakes() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches:/{s += $2} END{print s + 0}' "/proc/$1/task/$1/status" 2>/dev/null || echo 0
}
all_wakes() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(voluntary|nonvoluntary)_ctxt_switches:/{s += $2} END{print s + 0}'
}

# One session: Xvfb, openbox, the server (extra options), the program
# logged in. Sets APID and SPID.
start_session() {
  local d
  for d in $(seq 130 160); do [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ] || break; done
  Xvfb ":$d" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 & XPID=$!
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$d ] && break; sleep 0.1; done
  export DISPLAY=":$d"
  openbox >/dev/null 2>&1 & WPID=$!
  : >"$WORK/server.txt"  # read below before the server may have opened it
  "$SRV" --market 7 --stocks "$STOCKS" --time 093000 --port 0 "$@" >"$WORK/server.txt" 2>&1 & SPID=$!
  local port=
  for _ in $(seq 200); do port=$(awk '/^tcp port /{print $3; exit}' "$WORK/server.txt"); [ -n "$port" ] && break; sleep 0.1; done
  [ -n "$port" ] || { echo "the quote test server did not start" >&2; exit 1; }
  rm -rf "$WORK/home"; mkdir -p "$WORK/home"
  cat >"$WORK/home/QaStock.ini" <<INI
[Server]
ServerName=Bench
UserID=bench
Password=bench
AutoConnect=1
[Servers]
Server0=Bench
IP0=127.0.0.1
Port0=$port
[Setting]
GPSJXZ=2
DisplayLicense=0
INI
  chmod 600 "$WORK/home/QaStock.ini"
  "$CLI" --home "$WORK/home" stocks >/dev/null 2>&1
  QA_HOME="$WORK/home" "$EXE" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" & APID=$!
  # The login dialog comes up filled in: Return logs in.
  local w=
  for _ in $(seq 120); do w=$(xdotool search --name "连接服务器" 2>/dev/null | head -n 1); [ -n "$w" ] && break; sleep 0.5; done
  if [ -n "$w" ]; then
    xdotool windowactivate "$w" 2>/dev/null; sleep 0.3; xdotool key Return
  else
    echo "no login dialog; measuring the program as it is" >&2
  fi
  sleep 15  # login, the stock list, the first answers
  kill -0 "$APID" 2>/dev/null || { echo "QaStock.exe ended" >&2; cat "$WORK/stderr.txt" >&2; exit 1; }
  # The list of every stock ("股票类别" > "全部股票"), as a user watching the
  # market has it: its shown rows are what the program subscribes to. The
  # window opens at the top left; the menu's place is fixed there.
  xdotool mousemove 32 29 click 1 2>/dev/null
  sleep 1
  xdotool mousemove 50 312 click 1 2>/dev/null
  sleep 3
  # The pointer off the windows: no motion events.
  xdotool mousemove 1599 999 2>/dev/null
  sleep 2
}

# 1. Idle.
start_session
c0=$(cpu_ns "$APID"); w0=$(wakes "$APID"); a0=$(all_wakes "$APID"); t0=$(date +%s.%N)
sleep "$SECONDS_RUN"
c1=$(cpu_ns "$APID"); w1=$(wakes "$APID"); a1=$(all_wakes "$APID"); t1=$(date +%s.%N)
idle_pct=$(awk -v c="$((c1 - c0))" -v a="$t0" -v b="$t1" 'BEGIN{printf "%.3f", 100 * c / 1e9 / (b - a)}')
idle_ms=$(awk -v c="$((c1 - c0))" 'BEGIN{printf "%.1f", c / 1e6}')
echo "live idle: $idle_pct% of a core over ${SECONDS_RUN} s ($idle_ms ms CPU)"
awk -v w="$((w1 - w0))" -v all="$((a1 - a0))" -v a="$t0" -v b="$t1" -v threads="$(ls /proc/"$APID"/task | wc -l)" \
  'BEGIN{printf "live idle wake-ups: main thread %.2f/s, all %d threads %.2f/s\n", w / (b - a), threads, all / (b - a)}'
stop_all

# 2. Pushes.
start_session --push-ms "$PUSH_MS"
# The server prints "push N: R records to C connections" after each push.
pushes_done() { awk '/^push [0-9]+: /{n = $2 + 0} END{print n + 0}' "$WORK/server.txt"; }
r0=$(rss_kb "$APID"); c0=$(cpu_ns "$APID"); p0=$(pushes_done); t0=$(date +%s.%N)
sleep "$SECONDS_RUN"
c1=$(cpu_ns "$APID"); t1=$(date +%s.%N); p1=$(pushes_done); r1=$(rss_kb "$APID")
records=$(awk '/^push [0-9]+: /{r = $3} END{print r + 0}' "$WORK/server.txt")
[ "$((p1 - p0))" -gt 0 ] || { echo "no pushes reached the program" >&2; exit 1; }
[ "$records" -gt 0 ] || echo "warning: the program subscribed to no stock (the list was not opened)" >&2
awk -v c="$((c1 - c0))" -v n="$((p1 - p0))" -v records="$records" -v a="$t0" -v b="$t1" -v ms="$PUSH_MS" -v idle="$idle_pct" \
    -v r0="$r0" -v r1="$r1" -v stocks="$STOCKS" 'BEGIN{
  secs = b - a; pushes = n; cpu_ms = c / 1e6;
  idle_ms = idle / 100 * secs * 1000;
  printf "live pushes: %.0f pushes of %d subscribed stocks each (market of %s), %.2f ms CPU a push (%.2f ms beyond idle), %.2f%% of a core\n",
         pushes, records, stocks, cpu_ms / pushes, (cpu_ms - idle_ms) / pushes, 100 * c / 1e9 / secs;
  printf "live memory: resident %d KB -> %d KB over the pushes (%+.1f KB a push)\n", r0, r1, (r1 - r0) / pushes;
}'
stop_all

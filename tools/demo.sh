#!/usr/bin/env bash
# The demo of "./qa.sh run" and "./qa.sh show": a program folder in a
# temporary directory, the quote test server serving a synthetic market on a
# free loopback port, and the programs run against it.
#
#   tools/demo.sh BUILD run    QaStock.exe on the desktop when there is a
#                              display; without one its main window headless,
#                              a stock typed, Enter and F5, written as a PNG
#   tools/demo.sh BUILD show   the data layer's main road with qa-cli, then
#                              the K-line chart in a window (with a display)
#
# The program folder holds "QaStock.ini" with the server, a demo account,
# "AutoConnect" on and [Setting] "GPSJXZ" 2 (no download question at exit),
# and the whole market's local history as a finished download leaves it:
# the stock list and every stock's day history with its mid-line, short-line
# and up-share sections (the server's --history). "show" also downloads the
# list and the day bars of a few stocks with qa-cli. The server pushes
# signals every few seconds (--push-signals), and the folder lets them pop
# up: the smart-recommendation pop-up ([ZNJG_XFC] Visible), the market radar
# ([Setting] SCLD) and the windows of the pushed hint lists. The server stops
# when the script ends.
set -euo pipefail
BUILD=${1:?build folder}
MODE=${2:-run}
HOME_DIR=$(mktemp -d /tmp/qastock-demo.XXXXXX)
echo "program folder: $HOME_DIR"
QA_CLI="$BUILD/tools/qa-cli"
SERVER="$BUILD/tests/quote-test-server"
QA_STOCK="$BUILD/app/QaStock.exe"
WEB_SERVER="$BUILD/tests/web-test-server"
for program in "$QA_CLI" "$SERVER"; do
  [ -x "$program" ] || { echo "missing: $program" >&2; exit 1; }
done
SERVER_PID=""
WEB_PID=""
stop_server() {
  if [ -n "$SERVER_PID" ]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=""
  fi
  if [ -n "$WEB_PID" ]; then
    kill "$WEB_PID" 2>/dev/null || true
    wait "$WEB_PID" 2>/dev/null || true
    WEB_PID=""
  fi
}
trap stop_server EXIT

# The quote test server with a synthetic market on a free loopback port.
# The file exists before the server starts: the loop below may read it
# before the background shell has opened it.
: > "$HOME_DIR/server.txt"
"$SERVER" --market 7 --stocks 300 --port 0 --history "$HOME_DIR" --push-signals 4000 > "$HOME_DIR/server.txt" 2>&1 &
SERVER_PID=$!
PORT=""
UDP_PORT=""
for _ in $(seq 1 300); do
  PORT=$(awk '/^tcp port /{print $3; exit}' "$HOME_DIR/server.txt")
  UDP_PORT=$(awk '/^udp port /{print $3; exit}' "$HOME_DIR/server.txt")
  [ -n "$PORT" ] && [ -n "$UDP_PORT" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$PORT" ]; then
  echo "the quote test server did not start:" >&2
  cat "$HOME_DIR/server.txt" >&2
  exit 1
fi
head -3 "$HOME_DIR/server.txt"
# The web servers of the stock pools (token, lists, advisor pool, holiday
# file) on another free port, when built: the [Web] keys name it.
WEB_INI=""
if [ -x "$WEB_SERVER" ]; then
  : > "$HOME_DIR/web-server.txt"
  "$WEB_SERVER" > "$HOME_DIR/web-server.txt" 2>&1 &
  WEB_PID=$!
  WEB_PORT=""
  for _ in $(seq 1 100); do
    WEB_PORT=$(awk '/^web port /{print $3; exit}' "$HOME_DIR/web-server.txt")
    [ -n "$WEB_PORT" ] && break
    kill -0 "$WEB_PID" 2>/dev/null || break
    sleep 0.1
  done
  WEB_KEY=$(awk '/^key /{print $2; exit}' "$HOME_DIR/web-server.txt")
  if [ -n "$WEB_PORT" ]; then
    WEB_URL="http://127.0.0.1:$WEB_PORT"
    WEB_INI="[Web]
PoolApiHost=$WEB_URL
PoolApiPort=0
AdvisorApiHost=$WEB_URL
AdvisorApiPort=0
HolidayHost=$WEB_URL
PasswordKey=$WEB_KEY
[YJJB_GPC]
UserID=demo"
    echo "web services: $WEB_URL"
  fi
fi
cat > "$HOME_DIR/QaStock.ini" <<INI
[Server]
ServerName=Demo
UserID=demo
Password=demo
AutoConnect=1
UdpPort=$UDP_PORT
[Servers]
Server0=Demo
IP0=127.0.0.1
Port0=$PORT
[Setting]
GPSJXZ=2
SCLD=1
$WEB_INI
[ZNJG_XFC]
Visible=1
INI
chmod 600 "$HOME_DIR/QaStock.ini"

cli() { "$QA_CLI" --home "$HOME_DIR" "$@"; }
run() { echo "\$ qa-cli $*"; cli "$@"; }
has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }
# A stock the server always lists.
CODE=600000

case "$MODE" in
  run)
    if has_display && [ -x "$QA_STOCK" ]; then
      # QaStock on the desktop: the splash, the disclaimer, the login dialog
      # filled in ("连　　接" logs in). Closing it stops the server.
      echo "starting QaStock.exe (close it to end the demo)"
      status=0
      QA_HOME="$HOME_DIR" "$QA_STOCK" || status=$?
      echo "QaStock.exe ended with status $status"
      exit $status
    fi
    # No display: the main window headless, logged in, the stock typed into
    # the code box, Enter (its chart), F5 (the K-line view), each step's
    # answers from the servers awaited and drawn.
    run window main --type "$CODE" --keys Enter,F5 --png "$HOME_DIR/main.png"
    echo "main window: $HOME_DIR/main.png"
    ;;
  show)
    # The market's stock list and some local history: the day bars of the
    # stock and of the two main indexes.
    run stocks
    for code in "$CODE" 490001 399001; do run bars "$code" 1 300; done
    run quotes "$CODE" 490001 399001
    run ticks "$CODE"
    run minutes "$CODE" 5
    # The stock's MACD values (the newest three bars), then its chart: candles,
    # volume and MACD on one layout, written as a PNG whose path is printed.
    echo "\$ qa-cli values $CODE --pane 3 | tail -3"
    cli values "$CODE" --pane 3 | tail -3
    run chart "$CODE" --png "$HOME_DIR/chart.png"
    # A view of the display area on a headless form: the demo graph tree.
    run view graphs --code "$CODE" --png "$HOME_DIR/view-graphs.png"
    if has_display; then
      # The same chart in a window on the desktop, until closed.
      run window chart "$CODE"
    fi
    ;;
  *)
    echo "usage: tools/demo.sh BUILD [run|show]" >&2
    exit 2
    ;;
esac
echo "demo finished"

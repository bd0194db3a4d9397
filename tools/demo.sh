#!/usr/bin/env bash
# The end-to-end demo run by "./qa.sh run": builds a program folder in a
# temporary directory and drives the programs through the main road against
# the quote test server serving a synthetic market on loopback.
set -euo pipefail
BUILD=${1:?build folder}
HOME_DIR=$(mktemp -d /tmp/qastock-demo.XXXXXX)
echo "program folder: $HOME_DIR"
QA_CLI="$BUILD/tools/qa-cli"
SERVER="$BUILD/tests/quote-test-server"
SERVER_PID=""
stop_server() {
  if [ -n "$SERVER_PID" ]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=""
  fi
}
trap stop_server EXIT

if [ -x "$QA_CLI" ]; then
  # A sample stock list, then the stock manager's view of it.
  "$QA_CLI" --home "$HOME_DIR" make-demo 200
  "$QA_CLI" --home "$HOME_DIR" list > "$HOME_DIR/list.txt"
  echo "stocks: $(wc -l < "$HOME_DIR/list.txt")"
  head "$HOME_DIR/list.txt"
fi

if [ -x "$QA_CLI" ] && [ -x "$SERVER" ]; then
  # The quote test server with a synthetic market on a free loopback port.
  "$SERVER" --market 7 --port 0 > "$HOME_DIR/server.txt" 2>&1 &
  SERVER_PID=$!
  PORT=""
  for _ in $(seq 1 100); do
    PORT=$(awk '/^tcp port /{print $3; exit}' "$HOME_DIR/server.txt")
    [ -n "$PORT" ] && break
    sleep 0.1
  done
  if [ -z "$PORT" ]; then
    echo "the quote test server did not start:" >&2
    cat "$HOME_DIR/server.txt" >&2
    exit 1
  fi
  head -3 "$HOME_DIR/server.txt"
  cat > "$HOME_DIR/QaStock.ini" <<INI
[Server]
ServerName=Demo
UserID=demo
Password=demo
[Servers]
Server0=Demo
IP0=127.0.0.1
Port0=$PORT
INI
  chmod 600 "$HOME_DIR/QaStock.ini"
  run() { echo "\$ qa-cli $*"; "$QA_CLI" --home "$HOME_DIR" "$@"; }
  run login
  rm -f "$HOME_DIR/StockCode.dat"
  run stocks
  # The first stock that is no index, from the list just downloaded.
  "$QA_CLI" --home "$HOME_DIR" list > "$HOME_DIR/list.txt"
  CODE=$(awk '$1 !~ /^(49|39)/ {print $1; exit}' "$HOME_DIR/list.txt")
  run bars "$CODE" 1 300
  run quotes "$CODE" 490001 399001
  run ticks "$CODE"
  run minutes "$CODE" 5
  # The stock's MACD values (the newest three bars), then its chart: candles,
  # volume and MACD on one layout, written as a PNG whose path is printed.
  echo "\$ qa-cli values $CODE --pane 3 | tail -3"
  "$QA_CLI" --home "$HOME_DIR" values "$CODE" --pane 3 | tail -3
  run chart "$CODE" --png "$HOME_DIR/chart.png"
  # A view of the display area on a headless form: the demo graph tree.
  run view graphs --code "$CODE" --png "$HOME_DIR/view-graphs.png"
  if [ "${QA_DEMO_SHOW:-}" = 1 ]; then
    # "./qa.sh show": the same chart in a window on the desktop, until closed.
    run window chart "$CODE"
  fi
  stop_server
fi
echo "demo finished"

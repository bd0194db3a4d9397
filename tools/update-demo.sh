#!/usr/bin/env bash
# The demo of "./qa.sh update": the software update from the user's side.
#
#   tools/update-demo.sh BUILD
#
# A program folder in a temporary directory holds QaStock.exe as built
# (version note 1.0.0.0), QaUpdate.exe with its signature, and "QaStock.ini"
# naming two servers: the quote test server (quotes, and the answer to the
# program's version question) and the update test server (on 127.0.0.2),
# whose fixture folder holds the same QaStock.exe as "QaStock2.exe" stamped
# 1.0.0.5, the updater as "QaUpdate.Exe" and a sound under "Voice\" (the
# longest reply taken is raised to 1 GiB: a sanitizer build's programs are
# larger than the default 64 MiB); both
# sign with the tests' key, whose public half the settings name.
#
# With a display QaStock.exe starts; once logged in, the server's newer
# version brings the one question whether to run the online update (系统(H)/
# 在线自动升级 asks it as well); Yes starts QaUpdate.exe ("澜岳在线升级") and closes it
# at once (the Yes agreed to its end: no exit confirmation); the updater
# pings the servers, fetches the files, installs them and starts the
# new QaStock.exe. Without a display QaUpdate.exe runs the same update
# headless, started as QaStock.exe starts it once the user said Yes
# ("UpdateSoftware"): its steps and box texts are printed as they come, the
# files are fetched, checked and installed, and its window at each step is
# written to a PNG; the demo then prints the versions the updater recorded
# and fails unless QaStock.exe in the folder now carries the version note
# 1.0.0.5.
set -euo pipefail
BUILD=${1:?build folder}
QA_STOCK="$BUILD/app/QaStock.exe"
QA_UPDATE="$BUILD/updater/QaUpdate.exe"
QUOTE_SERVER="$BUILD/tests/quote-test-server"
UPDATE_SERVER="$BUILD/tests/update-test-server"
for program in "$QA_STOCK" "$QA_UPDATE" "$QUOTE_SERVER" "$UPDATE_SERVER"; do
  [ -x "$program" ] || { echo "missing: $program" >&2; exit 1; }
done
HOME_DIR=$(mktemp -d /tmp/qaupdate-demo.XXXXXX)
FIXTURE="$HOME_DIR.fixture"
mkdir -p "$FIXTURE/Voice"
echo "program folder: $HOME_DIR"
echo "update files:   $FIXTURE"

# The installed programs (the updater signed: the main program starts only
# a signed one).
cp "$QA_STOCK" "$HOME_DIR/QaStock.exe"
cp "$QA_UPDATE" "$HOME_DIR/QaUpdate.exe"
"$UPDATE_SERVER" --sign "$HOME_DIR/QaUpdate.exe"
# The newer version on the server.
NEW_VERSION=1.0.0.5
cp "$QA_STOCK" "$FIXTURE/QaStock2.exe"
"$UPDATE_SERVER" --stamp "$FIXTURE/QaStock2.exe" "$NEW_VERSION"
cp "$QA_UPDATE" "$FIXTURE/QaUpdate.Exe"
printf 'RIFF\044\0\0\0WAVEfmt \020\0\0\0\001\0\001\0\100\037\0\0\100\037\0\0\001\0\010\0data\0\0\0\0' \
  > "$FIXTURE/Voice/demo.wav"
VERSION=$(( (1 << 24) + 5 ))

PIDS=()
stop_all() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
wait_line() {  # file, awk program (a minute at most: the servers read and sign their files first)
  local v=""
  for _ in $(seq 1 600); do
    v=$(awk "$2" "$1")
    [ -n "$v" ] && { echo "$v"; return 0; }
    sleep 0.1
  done
  return 1
}
# Each server's output file exists before it starts: wait_line may read it
# before the background shell has opened it.
: > "$HOME_DIR/update-server.txt"
: > "$HOME_DIR/quote-server.txt"
"$UPDATE_SERVER" --dir "$FIXTURE" --version "$VERSION" --host 127.0.0.2 > "$HOME_DIR/update-server.txt" 2>&1 &
PIDS+=($!)
UPDATE_PORT=$(wait_line "$HOME_DIR/update-server.txt" '/^port /{print $2; exit}') || { echo "no update server" >&2; exit 1; }
PING_PORT=$(awk '/^port /{print $4; exit}' "$HOME_DIR/update-server.txt")
# The quote server answers the program's version question (its in-program
# update folder stays empty) and names the update server in the server list
# it sends after the login, which the program keeps in [Servers]. It writes
# the market's stock list ("StockCode.dat") and history into the folder
# first, as a finished download leaves them, so the program starts on a
# market it knows.
mkdir -p "$HOME_DIR.quote-update"
"$QUOTE_SERVER" --market 7 --stocks 300 --port 0 --software-version "$VERSION" --history "$HOME_DIR" \
  --update-dir "$HOME_DIR.quote-update" --also-server "升级站,127.0.0.2,$UPDATE_PORT" \
  > "$HOME_DIR/quote-server.txt" 2>&1 &
PIDS+=($!)
PORT=$(wait_line "$HOME_DIR/quote-server.txt" '/^tcp port /{print $3; exit}') || { echo "no quote server" >&2; exit 1; }
UDP_PORT=$(wait_line "$HOME_DIR/quote-server.txt" '/^udp port /{print $3; exit}')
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
Server1=升级站
IP1=127.0.0.2
Port1=$UPDATE_PORT
[Setting]
GPSJXZ=2
DisplayLicense=0
[Update]
PublicKey=$("$UPDATE_SERVER" --public-key)
PingPort=$PING_PORT
MaxFrameBytes=$(( 1 << 30 ))
INI
chmod 600 "$HOME_DIR/QaStock.ini"
# The list the program shows first is the my-stock list ("MyStock.dat", one
# code a line): three stocks of the market the quote server wrote, so the
# status bar of the old and of the new QaStock.exe counts them.
printf '600000\r\n688001\r\n300001\r\n' > "$HOME_DIR/MyStock.dat"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: QaUpdate.exe UpdateSoftware runs the update headless"
  echo "(the quote server answers no ping: choosing the server takes the updater's 10 s)"
  status=0
  QA_HOME="$HOME_DIR" "$HOME_DIR/QaUpdate.exe" UpdateSoftware --png "$HOME_DIR/update-steps.png" || status=$?
  echo "installed versions ($HOME_DIR/QaUpdate.ini):"
  cat "$HOME_DIR/QaUpdate.ini" 2>/dev/null || echo "(none recorded)"
  installed=$("$UPDATE_SERVER" --note "$HOME_DIR/QaStock.exe" 2>/dev/null || true)
  echo "QaStock.exe in the program folder: version note ${installed:-missing}"
  if [ "$status" -ne 0 ] || [ "$installed" != "$NEW_VERSION" ]; then
    echo "the update did not happen: QaUpdate.exe ended with $status, QaStock.exe carries ${installed:-no note}, not $NEW_VERSION" >&2
    exit 1
  fi
  echo "the updater's window at each step: $HOME_DIR/update-steps.png"
  exit 0
fi
echo "starting QaStock.exe: log in (连接); the server's newer version brings one question,"
echo "\"当前已有最新版本，现在运行在线升级，升级要关闭软件，是否关闭软件？\"; Yes starts QaUpdate.exe"
echo "and closes QaStock.exe at once (no exit confirmation); the updater installs the files and starts the new QaStock.exe"
QA_HOME="$HOME_DIR" "$HOME_DIR/QaStock.exe" || true
# QaStock.exe handed over to QaUpdate.exe, which starts the new QaStock.exe:
# the demo ends when the last of them ends.
while pgrep -f "^$HOME_DIR/Qa(Stock|Update)" >/dev/null 2>&1; do sleep 1; done
echo "installed versions:"
cat "$HOME_DIR/QaUpdate.ini" 2>/dev/null || true

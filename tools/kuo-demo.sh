#!/usr/bin/env bash
# The card room's demo: a program folder with KuoClient.exe and our card
# libraries, the login-server and room-server peers (kuo-test-server) on
# free loopback ports, and "config.ini" pointing at them. A double click on
# a room enters it: a second user sits at table 1, greets and invites.
# On a desktop KuoClient.exe starts live (log in with "游客登录" ticked, or
# any user name); without a display the
# lobby logs in as a guest headless, prints what it shows (the login state,
# the status line, the tree's games and rooms with their states) and is
# written to a PNG whose path is printed last.
#   tools/kuo-demo.sh BUILD_DIR [DEMO_DIR]
set -euo pipefail
BUILD=${1:?build folder}
DEMO=${2:-$BUILD/kuo-demo}
EXE=$BUILD/cardroom/KuoClient.exe
SRV=$BUILD/tests/kuo-test-server
for p in "$EXE" "$SRV"; do [ -x "$p" ] || { echo "missing $p" >&2; exit 1; }; done
mkdir -p "$DEMO"
cp -f "$EXE" "$DEMO/"
for lib in KUO RankUp LandBattle PigHunt RunFast BigDeuce AvatarArt; do cp -f "$BUILD/tools/$lib.so" "$DEMO/"; done
PORTS=$(mktemp)
"$SRV" >"$PORTS" &
SPID=$!
trap 'kill $SPID 2>/dev/null || true; rm -f "$PORTS"' EXIT
for _ in $(seq 50); do [ -s "$PORTS" ] && break; sleep 0.1; done
read -r TCP UDP HTTP ROOM <"$PORTS"
cat >"$DEMO/config.ini" <<INI
[Site]
LoginServer=127.0.0.1
LoginPort=$TCP
UserCountPort=$UDP
Portal=http://127.0.0.1:$HTTP
News=http://127.0.0.1:$HTTP/news.html
INI
chmod 600 "$DEMO/config.ini"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  QA_HOME="$DEMO" "$DEMO/KuoClient.exe"
else
  QA_HOME="$DEMO" "$DEMO/KuoClient.exe" --png "$DEMO/lobby.png"
fi

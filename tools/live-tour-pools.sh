#!/usr/bin/env bash
# The live tour (../shared/tools/live-tour) with the stock-pool web servers:
# web-test-server on a free loopback port, and the tour's program folder
# given the [Web] keys that name it, so the pool windows (工具 › 域加级别股票池,
# 澜岳荐股 › AI天使) fill in a live look.
#
#   tools/live-tour-pools.sh BUILD STEPS OUTDIR [live-tour options]
#
# The tour writes its own "QaStock.ini"; the keys are added by a stand-in
# qa-cli in a folder of links to BUILD's programs, when the tour first calls
# qa-cli on the program folder (its download before the program starts), so
# --fresh (no download) gets no keys. LIVE_TOUR names the tour script
# (default: ../shared/tools/live-tour beside this worktree).
set -euo pipefail
BUILD=$(cd "${1:?build folder}" && pwd)
STEPS=${2:?step file}
OUT=${3:?output folder}
shift 3
HERE=$(cd "$(dirname "$0")/.." && pwd)
TOUR=${LIVE_TOUR:-$HERE/../shared/tools/live-tour}
WEB_SERVER="$BUILD/tests/web-test-server"
for p in "$TOUR" "$WEB_SERVER" "$BUILD/app/QaStock.exe" "$BUILD/tools/qa-cli" "$BUILD/tests/quote-test-server"; do
  [ -x "$p" ] || { echo "missing: $p" >&2; exit 1; }
done
for a in "$@"; do
  [ "$a" != --fresh ] || echo "note: with --fresh the tour calls no qa-cli, so the [Web] keys are not written" >&2
done
SHIM=$(mktemp -d /tmp/live-tour-pools.XXXXXX)
WEB_PID=""
cleanup() {
  [ -z "$WEB_PID" ] || { kill "$WEB_PID" 2>/dev/null || true; wait "$WEB_PID" 2>/dev/null || true; }
  rm -rf "$SHIM"
}
trap cleanup EXIT
: > "$SHIM/web-server.txt"  # read below before the server may have opened it
"$WEB_SERVER" > "$SHIM/web-server.txt" 2>&1 &
WEB_PID=$!
WEB_PORT=""
for _ in $(seq 1 100); do
  WEB_PORT=$(awk '/^web port /{print $3; exit}' "$SHIM/web-server.txt")
  [ -n "$WEB_PORT" ] && break
  kill -0 "$WEB_PID" 2>/dev/null || break
  sleep 0.1
done
[ -n "$WEB_PORT" ] || { echo "web-test-server did not start:" >&2; cat "$SHIM/web-server.txt" >&2; exit 1; }
WEB_KEY=$(awk '/^key /{print $2; exit}' "$SHIM/web-server.txt")
URL="http://127.0.0.1:$WEB_PORT"
echo "web services: $URL"
mkdir -p "$SHIM/app" "$SHIM/tools" "$SHIM/tests"
ln -s "$BUILD/app/QaStock.exe" "$SHIM/app/QaStock.exe"
ln -s "$BUILD/tests/quote-test-server" "$SHIM/tests/quote-test-server"
cat > "$SHIM/web.ini" <<INI
[Web]
PoolApiHost=$URL
PoolApiPort=0
AdvisorApiHost=$URL
AdvisorApiPort=0
HolidayHost=$URL
PasswordKey=$WEB_KEY
[YJJB_GPC]
UserID=demo
INI
cat > "$SHIM/tools/qa-cli" <<SH
#!/usr/bin/env bash
# Adds the [Web] keys to the program folder's ini once, then runs qa-cli.
if [ "\${1:-}" = --home ] && [ -f "\$2/QaStock.ini" ] && ! grep -q '^\[Web\]' "\$2/QaStock.ini"; then
  cat "$SHIM/web.ini" >> "\$2/QaStock.ini"
fi
exec "$BUILD/tools/qa-cli" "\$@"
SH
chmod +x "$SHIM/tools/qa-cli"
"$TOUR" "$SHIM" "$STEPS" "$OUT" "$@"

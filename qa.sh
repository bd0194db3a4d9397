#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   ./qa.sh run    install what is missing, build, and run the end-to-end demo
#   ./qa.sh test   install what is missing, build with ASan/UBSan, run every test
#   ./qa.sh bench  install what is missing, build optimised, run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

# Debian packages the build, the tests and the programs need.
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libicu-dev
  libsimpleini-dev nettle-dev
  libcairo2-dev libpango1.0-dev libpng-dev libjpeg-dev libgif-dev fonts-wqy-microhei fonts-dejavu-core fontconfig
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

configure_build() {  # dir, cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

cmd=${1:-}
case "$cmd" in
  run)
    install_missing
    configure_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DQA_TESTS=OFF
    exec "$ROOT/tools/demo.sh" "$ROOT/build/release"
    ;;
  test)
    install_missing
    start=$(date +%s)
    configure_build "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQA_SANITIZE=ON -DQA_TESTS=ON
    echo "build time: $(( $(date +%s) - start )) s"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir "$ROOT/build/asan" -j "$(jobs)" --output-on-failure --timeout 300
    ;;
  bench)
    install_missing
    configure_build "$ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DQA_TESTS=OFF -DQA_BENCH=ON
    for b in "$ROOT"/build/bench/bench/bench_*; do
      [ -x "$b" ] || continue
      echo "== $(basename "$b")"
      "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "${@:2}"
    done
    ;;
  *)
    echo "usage: ./qa.sh run | test | bench" >&2
    exit 2
    ;;
esac

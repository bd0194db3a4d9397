#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   ./qa.sh run    install what is missing, build QaStock.exe and the quote
#                  test server, and run QaStock.exe against a synthetic
#                  market (on the desktop; without a display headless, its
#                  K-line view written as a PNG)
#   ./qa.sh show   the data layer's main road with qa-cli, then the chart in a
#                  window on the desktop
#   ./qa.sh update install what is missing, build QaStock.exe, QaUpdate.exe and
#                  the two test servers, and run the online update from an
#                  older QaStock.exe (tools/update-demo.sh)
#   ./qa.sh kuo    install what is missing, build KuoClient.exe, its card
#                  libraries and the login-server peer, and run the card room's
#                  lobby against it (on the desktop; headless the lobby as text
#                  and a PNG; tools/kuo-demo.sh)
#   ./qa.sh test   install what is missing; check that every source compiles
#                  on its own includes with the platform's compiler (and list
#                  its warnings); build with ASan/UBSan and run the unit tests;
#                  build the programs as run, update and kuo build
#                  them, start each on a virtual desktop and run the desktop
#                  tests against them
#   ./qa.sh bench  install what is missing, build optimised, run the benchmarks,
#                  then the live program's idle CPU, CPU per quote push and
#                  memory under pushes on a virtual X server (tools/live-bench.sh)
#                  and its start-up to the login dialog (tools/start-bench.sh)
#   ./qa.sh tsan   install what is missing, build with ThreadSanitizer, run every
#                  test (the live ones on a virtual X server when Xvfb is there)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

# Debian packages the build, the tests and the programs need.
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git mold python3 tzdata
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libicu-dev
  libsimpleini-dev nettle-dev libcurl4-openssl-dev nlohmann-json3-dev libpugixml-dev
  libcairo2-dev libpango1.0-dev libpng-dev libjpeg-dev libgif-dev fonts-wqy-microhei fonts-dejavu-core fontconfig
  fonts-arphic-uming fonts-arphic-ukai
  x11proto-dev libx11-dev libgtk-3-dev libwebkit2gtk-4.1-dev libcanberra-dev xvfb xdotool x11-utils openbox imagemagick x11-apps
)

# The compiler of the builds, its sanitizer runtime and symbolizer,
# installed without what they recommend: clang builds in half gcc's
# processor time, its programs start in half the time and take half the
# disk. Without it the builds use gcc.
CLANG_PACKAGES=(clang-19 libclang-rt-19-dev llvm-19)

missing_of() {  # packages... -> those not installed
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install_missing() {
  local missing=() check=()
  mapfile -t missing < <(missing_of "${PACKAGES[@]}")
  mapfile -t check < <(missing_of "${CLANG_PACKAGES[@]}")
  if [ ${#missing[@]} -gt 0 ] || [ ${#check[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]} ${check[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
    # Without clang the builds fall back to gcc (build_compiler).
    [ ${#check[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${check[@]}" >/dev/null || echo "clang not installed: the checked build uses gcc"
  fi
}

# The builds' compiler arguments: clang 19 where installed, else gcc.
build_compiler() {
  if command -v clang++-19 >/dev/null && command -v clang-19 >/dev/null; then
    echo "-DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19"
  else
    echo "-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++"
  fi
}

# Parallel jobs: QA_JOBS, or one per processor.
jobs() { echo "${QA_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }
# Test programs side by side: QA_TEST_JOBS, or one more than the jobs. The
# desktop tests wait on their X server and programs for part of their time;
# on two processors three at a time took 359 s where two took 445 s (four:
# 368 s).
test_jobs() { echo "${QA_TEST_JOBS:-$(( $(jobs) + 1 ))}"; }

configure_dir() {  # dir, cmake args...
  local dir=$1; shift
  # A folder configured with another compiler starts afresh: CMake would
  # drop its cache on its own, and with it the options given here.
  local want="" arg have
  for arg in "$@"; do
    case $arg in -DCMAKE_CXX_COMPILER=*) want=$(command -v "${arg#*=}" || true) ;; esac
  done
  if [ -n "$want" ] && [ -f "$dir/CMakeCache.txt" ]; then
    have=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
    [ "$have" = "$want" ] || rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

configure_build() {  # dir, cmake args...
  configure_dir "$@"
  cmake --build "$1" -j "$(jobs)"
}

# The programs' optimised build (run, show, update, kuo, the live part of
# bench, and the desktop tests of test): clang where installed, mold, unity
# batches and the precompiled standard headers. The demos' servers are test
# peers (tests/support): configured with the tests, only the targets named
# are built.
release_build() {  # targets...
  # shellcheck disable=SC2046
  configure_dir "$ROOT/build/release" $(build_compiler) -DCMAKE_BUILD_TYPE=Release -DQA_TESTS=ON -DQA_UNITY=ON
  cmake --build "$ROOT/build/release" -j "$(jobs)" --target "$@"
}

# What the desktop tests and the start check run: the three programs, the
# card libraries, qa-cli, the test servers and the desktop test programs.
DESKTOP_TARGETS=(QaStock QaUpdate KuoClient qa_card_libs qa-cli quote-test-server web-test-server
                 update-test-server kuo-test-server test_live_x test_e2e test_cardroom test_updater)

cmd=${1:-}
case "$cmd" in
  run|show)
    install_missing
    release_build QaStock qa-cli quote-test-server web-test-server
    exec "$ROOT/tools/demo.sh" "$ROOT/build/release" "$cmd"
    ;;
  update)
    install_missing
    release_build QaStock QaUpdate quote-test-server update-test-server
    exec "$ROOT/tools/update-demo.sh" "$ROOT/build/release"
    ;;
  kuo)
    install_missing
    release_build KuoClient qa_card_libs kuo-test-server
    exec "$ROOT/tools/kuo-demo.sh" "$ROOT/build/release"
    ;;
  test)
    install_missing
    start=$(date +%s)
    # Every source on its own includes, one at a time, as CMake's default
    # configuration compiles it with the platform's compiler (a unity batch
    # hides an include that an earlier source of the batch brought): the
    # programs', tests' and benchmarks' sources, each with the precompiled
    # standard (and for the tests test framework) headers of that
    # configuration, never our own. A warning in our files fails the check
    # as an error does.
    configure_dir "$ROOT/build/includes" -DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++ -DQA_BENCH=ON
    python3 "$ROOT/tools/include-check.py" "$ROOT/build/includes" --jobs "$(jobs)" --fail-on-warnings
    echo "include check time: $(( $(date +%s) - start )) s"
    build_start=$(date +%s)
    # The unit tests with the sanitizers: every unit-test program runs two
    # rounds, so a test that leaves a global changed fails the second.
    # Line tables only (-g1): the sanitizers' reports keep their files and
    # lines, and the build spends about a sixth less on debug information.
    # shellcheck disable=SC2046
    configure_build "$ROOT/build/asan" $(build_compiler) -DCMAKE_BUILD_TYPE=Debug -DQA_SANITIZE=ON -DQA_TESTS=ON \
      -DQA_UNITY=ON -DQA_TEST_REPEAT=2 -DQA_DESKTOP_TESTS=OFF -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
    # The programs as run, update and kuo build them, with the desktop
    # tests that drive them.
    release_build "${DESKTOP_TARGETS[@]}"
    echo "build time: $(( $(date +%s) - build_start )) s"
    tests_start=$(date +%s)
    status=0
    # Each program starts on a desktop: its live module loads and its first
    # window is mapped.
    "$ROOT/tools/start-check.sh" "$ROOT/build/release" || status=1
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    if [ -x /usr/lib/llvm-19/bin/llvm-symbolizer ]; then
      export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer
    fi
    # The market's clock is Beijing time whatever the host's zone: the unit
    # tests run in UTC, the desktop tests in Beijing's zone.
    TZ=UTC ctest --test-dir "$ROOT/build/asan" -LE '^(live|e2e)$' -j "$(test_jobs)" --output-on-failure \
      --timeout 900 || status=1
    TZ=Asia/Shanghai ctest --test-dir "$ROOT/build/release" -L '^(live|e2e)$' -j "$(test_jobs)" \
      --output-on-failure --timeout 900 || status=1
    echo "test time: $(( $(date +%s) - tests_start )) s"
    echo "total time: $(( $(date +%s) - start )) s"
    exit $status
    ;;
  bench)
    install_missing
    configure_build "$ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DQA_TESTS=OFF -DQA_BENCH=ON
    for b in "$ROOT"/build/bench/bench/bench_*; do
      [ -x "$b" ] || continue
      echo "== $(basename "$b")"
      "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "${@:2}"
    done
    # The live program under a virtual display: idle CPU, CPU per quote
    # push, memory under pushes (tools/live-bench.sh); its start-up to the
    # login dialog (tools/start-bench.sh).
    if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
      release_build QaStock qa-cli quote-test-server web-test-server
      echo "== live QaStock.exe"
      "$ROOT/tools/live-bench.sh" "$ROOT/build/release"
      # Start-up: exec to the login dialog mapped, wall and CPU, beside a
      # trivial GTK window's (tools/start-bench.sh).
      echo "== QaStock.exe start-up"
      "$ROOT/tools/start-bench.sh" "$ROOT/build/release"
    else
      echo "== live QaStock.exe: skipped (needs Xvfb and openbox)"
    fi
    ;;
  tsan)
    install_missing
    start=$(date +%s)
    configure_build "$ROOT/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DQA_TSAN=ON -DQA_SANITIZE=OFF -DQA_TESTS=ON \
      -DQA_UNITY=ON
    echo "build time: $(( $(date +%s) - start )) s"
    # Every report is printed; a test program with any report exits non-zero.
    # The checked programs run about ten times slower: test_app alone takes
    # minutes, hence the long time limit.
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0 second_deadlock_stack=1}"
    status=0
    # The programs that draw text or show windows (see below).
    drawing="test_gfx|test_core_settings|test_chart|test_views|test_app|test_tools.*|test_live_x|test_search|test_results.*|test_web|test_updater|test_cardroom.*|test_e2e.*"
    # The others: every access is checked.
    ctest --test-dir "$ROOT/build/tsan" -E "^($drawing)\$" -j "$(jobs)" --output-on-failure --timeout 1800 \
      || status=$?
    # Pango matches fonts on threads of its own and hands the results back
    # through GLib locks made of raw futexes, which ThreadSanitizer cannot see;
    # GTK and WebKit (the live tests) do the same with their own threads. The
    # programs that draw text or show windows are checked with the accesses
    # made inside those uninstrumented libraries left out (every access our
    # code makes is still checked). The live tests start their own virtual X
    # server and skip without Xvfb; their waits for the desktop get longer.
    TSAN_OPTIONS="$TSAN_OPTIONS ignore_noninstrumented_modules=1" QA_LIVE_WAIT_MS=300000 \
      ctest --test-dir "$ROOT/build/tsan" -R "^($drawing)\$" -j "$(jobs)" --output-on-failure --timeout 1800 \
      || status=$?
    echo "tsan time: $(( $(date +%s) - start )) s"
    exit $status
    ;;
  *)
    echo "usage: ./qa.sh run | show | update | kuo | test | bench | tsan" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# start-bench.sh BUILD [--runs N] [--stocks N] [--against OTHER_BUILD]
#
# Start-up as a user feels it, measured from outside on a virtual X display
# (Xvfb with openbox): from the exec of QaStock.exe in a program folder to
# its login dialog ("连接服务器") mapped on the screen, the wall time and the
# CPU the process had used at that moment (user + system of all its
# threads, /proc/PID/stat). The splash ("TStartFrm") is timed on the way:
# the program keeps it up for its own duration (kStartFormMs, 4 s), so the
# figure that start-up work can move is the dialog's time after the
# splash's.
#
# The floor is the same measure for a trivial GTK 3 program (one window with
# a label), compiled here: the cost of starting GTK and mapping a window on
# this desktop.
#
# The program folder is the demo's (tools/demo.sh): the local history of a
# synthetic market of N stocks (default 300) written by the quote test
# server, and QaStock.ini naming that server, [Server] AutoConnect on (the
# main window asks the login at its show) and [Setting] DisplayLicense=0
# (no disclaimer before it). Each run starts from a fresh copy of the
# folder; the program and the floor alternate. Medians of N runs (default
# 7). --against OTHER times OTHER/app/QaStock.exe in the same rounds
# (before and after a change, interleaved).
#
# BUILD holds app/QaStock.exe, app/QaLive.so and tests/quote-test-server
# (an optimised build: `./qa.sh bench` runs this on build/release).
set -uo pipefail
BUILD=${1:?build folder}; shift
RUNS=7; STOCKS=300; AGAINST=""
while [ $# -gt 0 ]; do
  case $1 in
    --runs) RUNS=$2; shift;;
    --stocks) STOCKS=$2; shift;;
    --against) AGAINST=$(cd "$2" && pwd)/app/QaStock.exe; shift;;
    *) echo "unknown option $1" >&2; exit 2;;
  esac
  shift
done
BUILD=$(cd "$BUILD" && pwd)
EXE=$BUILD/app/QaStock.exe; SRV=$BUILD/tests/quote-test-server
for p in "$EXE" "$BUILD/app/QaLive.so" "$SRV"; do [ -e "$p" ] || { echo "missing $p" >&2; exit 1; }; done
for t in Xvfb openbox cc pkg-config; do command -v "$t" >/dev/null || { echo "missing $t" >&2; exit 1; }; done
WORK=$(mktemp -d /tmp/start-bench.XXXXXX)
XPID=; WPID=; SPID=
stop_all() {
  for p in $SPID $WPID $XPID; do kill "$p" 2>/dev/null; done
  for p in $SPID $WPID $XPID; do wait "$p" 2>/dev/null; done
}
trap 'stop_all; rm -rf "$WORK"' EXIT

# The watcher: starts the program itself (the exec is its clock's zero) and
# follows the X server's window events; for each name it is given, in
# order, it prints the moment a window of that title became viewable and the
# process's CPU then. It ends the program after the last name.
cat >"$WORK/start-watch.c" <<'C'
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* User + system time of the whole process (its live and ended threads). */
static double cpu_ms(pid_t pid) {
  char path[64], buf[4096];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  char* p = strrchr(buf, ')');
  if (!p) return -1;
  unsigned long utime = 0, stime = 0;
  /* fields 3.. after the name: state is 3, utime 14, stime 15 */
  if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
  return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

static int name_is(Display* d, Window w, const char* want) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False), net = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  int same = 0;
  if (XGetWindowProperty(d, w, net, 0, 256, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
    same = strcmp((char*)data, want) == 0;
    XFree(data);
    if (same) return 1;
  }
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) {
    same = strcmp(name, want) == 0;
    XFree(name);
  }
  return same;
}

static int viewable(Display* d, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

static int ignore_errors(Display* d, XErrorEvent* e) { (void)d; (void)e; return 0; }

/* Every window below w, to the given depth, watched for its own map and
   title changes and for its children. */
static void watch_tree(Display* d, Window w, int depth) {
  XSelectInput(d, w, StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
  if (depth == 0) return;
  Window root, parent, *kids = NULL;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return;
  for (unsigned int i = 0; i < n; ++i) watch_tree(d, kids[i], depth - 1);
  if (kids) XFree(kids);
}

/* The first viewable window of that title below w. */
static int find_named(Display* d, Window w, const char* want, int depth) {
  if (name_is(d, w, want) && viewable(d, w)) return 1;
  if (depth == 0) return 0;
  Window root, parent, *kids = NULL;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
  int found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) found = find_named(d, kids[i], want, depth - 1);
  if (kids) XFree(kids);
  return found;
}

int main(int argc, char** argv) {
  int dash = 1;
  while (dash < argc && strcmp(argv[dash], "--") != 0) ++dash;
  if (dash >= argc - 1 || dash == 1) {
    fprintf(stderr, "usage: start-watch TITLE... -- PROGRAM [ARGS]\n");
    return 2;
  }
  const double timeout_ms = getenv("WATCH_SECONDS") ? atof(getenv("WATCH_SECONDS")) * 1e3 : 60e3;
  Display* d = XOpenDisplay(NULL);
  if (!d) { fprintf(stderr, "start-watch: no display\n"); return 2; }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(d);
  watch_tree(d, root, 2);
  XSync(d, False);
  const double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    execv(argv[dash + 1], argv + dash + 1);
    _exit(127);
  }
  int next = 1, status = 0;
  while (next < dash) {
    /* Names of new windows arrive as property changes; each event looks
       again (a few windows: cheap). */
    if (find_named(d, root, argv[next], 3)) {
      const double at = now_ms() - t0, cpu = cpu_ms(pid);
      printf("%s\t%.0f\t%.0f\n", argv[next], at, cpu);
      fflush(stdout);
      ++next;
      continue;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      fprintf(stderr, "start-watch: the program ended (status %d) before \"%s\"\n", status, argv[next]);
      return 1;
    }
    if (now_ms() - t0 > timeout_ms) {
      fprintf(stderr, "start-watch: no \"%s\" within the wait\n", argv[next]);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return 1;
    }
    /* Wait for the next event (or 20 ms: a process check). */
    if (!XPending(d)) {
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(ConnectionNumber(d), &fds);
      struct timeval tv = {0, 20000};
      select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tv);
    }
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == CreateNotify) watch_tree(d, e.xcreatewindow.window, 1);
      if (e.type == ReparentNotify) watch_tree(d, e.xreparent.window, 1);
    }
  }
  kill(pid, SIGTERM);
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(20000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  XCloseDisplay(d);
  return 0;
}
C
cat >"$WORK/start-floor.c" <<'C'
#include <gtk/gtk.h>
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w), "start-floor");
  gtk_window_set_default_size(GTK_WINDOW(w), 360, 200);
  gtk_container_add(GTK_CONTAINER(w), gtk_label_new("连接服务器"));
  g_signal_connect(w, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(w);
  gtk_main();
  return 0;
}
C
# shellcheck disable=SC2046
cc -O2 -o "$WORK/start-watch" "$WORK/start-watch.c" $(pkg-config --cflags --libs x11) || exit 1
# shellcheck disable=SC2046
cc -O2 -o "$WORK/start-floor" "$WORK/start-floor.c" $(pkg-config --cflags --libs gtk+-3.0) || exit 1

# A free display number: the first without a lock file.
NUM=91
while [ -e "/tmp/.X$NUM-lock" ] || [ -e "/tmp/.X11-unix/X$NUM" ]; do NUM=$((NUM + 1)); done
Xvfb ":$NUM" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.txt" 2>&1 &
XPID=$!
export DISPLAY=":$NUM"
unset WAYLAND_DISPLAY QA_HEADLESS
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$WORK/openbox.txt" 2>&1 &
WPID=$!
sleep 1

# The quote test server writes the program folder's local history as a
# finished download leaves it (the stock list, every stock's day bars), as
# the demo's folder has it, and serves the login port.
mkdir -p "$WORK/home"
: >"$WORK/server.txt"
"$SRV" --market 7 --stocks "$STOCKS" --port 0 --history "$WORK/home" >"$WORK/server.txt" 2>&1 &
SPID=$!
PORT=""
for _ in $(seq 1 600); do
  PORT=$(awk '/^tcp port /{print $3; exit}' "$WORK/server.txt")
  [ -n "$PORT" ] && break
  kill -0 "$SPID" 2>/dev/null || break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "the quote test server did not start:" >&2; cat "$WORK/server.txt" >&2; exit 1; }
cat >"$WORK/home/QaStock.ini" <<INI
[Server]
ServerName=Demo
UserID=demo
Password=demo
AutoConnect=1
[Servers]
Server0=Demo
IP0=127.0.0.1
Port0=$PORT
[Setting]
GPSJXZ=2
DisplayLicense=0
INI
chmod 600 "$WORK/home/QaStock.ini"

median() { sort -n | awk '{v[NR] = $1} END{if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.0f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
failed=0
# One start of a QaStock.exe ($2) into the figures file $1: splash, dialog, CPU.
program_run() {
  local out=$1 exe=$2 i=$3
  rm -rf "$WORK/run"; cp -r "$WORK/home" "$WORK/run"
  if QA_HOME="$WORK/run" "$WORK/start-watch" TStartFrm 连接服务器 -- "$exe" >"$WORK/one.txt" 2>"$WORK/one.err"; then
    local splash dialog cpu
    splash=$(awk -F'\t' '$1 == "TStartFrm" {print $2}' "$WORK/one.txt")
    read -r dialog cpu < <(awk -F'\t' '$1 != "TStartFrm" {print $2, $3}' "$WORK/one.txt")
    echo "$splash $dialog $cpu" >>"$out"
    echo "run $i: $exe: splash ${splash} ms, login dialog ${dialog} ms, CPU ${cpu} ms"
  else
    echo "run $i: $exe failed: $(cat "$WORK/one.err")" >&2
    failed=1
  fi
}
# The figures of one program: medians.
program_summary() {
  local out=$1 name=$2 splash dialog after cpu
  splash=$(awk '{print $1}' "$out" | median)
  dialog=$(awk '{print $2}' "$out" | median)
  # The splash's own time (kStartFormMs) counts from its mapping.
  after=$(awk '{print $2 - $1 - 4000}' "$out" | median)
  cpu=$(awk '{print $3}' "$out" | median)
  echo "$name, median of $RUNS: splash mapped ${splash} ms; login dialog mapped ${dialog} ms (${after} ms after the splash's 4 s); CPU by then ${cpu} ms"
}
: >"$WORK/program.txt"; : >"$WORK/against.txt"; : >"$WORK/floor.txt"
for i in $(seq 1 "$RUNS"); do
  program_run "$WORK/program.txt" "$EXE" "$i"
  [ -n "$AGAINST" ] && program_run "$WORK/against.txt" "$AGAINST" "$i"
  if "$WORK/start-watch" start-floor -- "$WORK/start-floor" >"$WORK/one.txt" 2>"$WORK/one.err"; then
    read -r _ at cpu <"$WORK/one.txt"
    echo "$at $cpu" >>"$WORK/floor.txt"
    echo "run $i: floor window ${at} ms, CPU ${cpu} ms"
  else
    echo "run $i: floor failed: $(cat "$WORK/one.err")" >&2
    failed=1
  fi
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
program_summary "$WORK/program.txt" "$EXE"
[ -n "$AGAINST" ] && program_summary "$WORK/against.txt" "$AGAINST"
floor=$(awk '{print $1}' "$WORK/floor.txt" | median)
floor_cpu=$(awk '{print $2}' "$WORK/floor.txt" | median)
echo "floor (a GTK 3 window), median of $RUNS: mapped ${floor} ms; CPU ${floor_cpu} ms"
exit $failed

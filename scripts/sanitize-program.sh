#!/usr/bin/env bash
# Runs the whole program, windows included, under the address and undefined-behaviour
# sanitizers: bash scripts/sanitize-program.sh
#
# Builds it in the sanitizer build folder of scripts/test.sh (build-asan, which tests
# only the layers below the windows), then, on a private virtual display with a fresh
# home folder, starts it once over a copy of the samples and once over a copy of the
# damaged test files (tests/fixtures/damaged), waits until every file of the folder
# was read, and quits it with the keyboard (Alt+X). Fails when a
# sanitizer reports anything, or when the program does not end by itself with status 0.
# LV_JOBS sets the build's jobs (all cores by default).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-asan"
# How long a run may take under the sanitizers before the script gives up on it.
LIMIT=${LV_SANITIZE_LIMIT:-300}

bash "$ROOT/scripts/deps.sh"
# The same options as scripts/test.sh gives it.
bash "$ROOT/scripts/configure.sh" "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DLV_SANITIZE=ON -DLV_WINDOWS=ON \
  -DLV_WINDOW_TESTS=OFF -DLV_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target lumivox -j"${LV_JOBS:-$(nproc)}"
PROGRAM="$BUILD/src/app/lumivox"

work=$(mktemp -d)
xvfb=
program=
cleanup() {
  if [ -n "$program" ]; then kill -KILL "$program" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A private display: the X server picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"

mkdir -p "$work/home" "$work/run" "$work/reports"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
unset XDG_CONFIG_HOME XDG_STATE_HOME XDG_CACHE_HOME
# Reports go to files of their own (and, where they cannot, to the program's output,
# which is searched too). Leaks are looked for, but for the font cache that fontconfig
# keeps until the exit.
printf 'leak:libfontconfig.so\n' >"$work/leaks.supp"
export ASAN_OPTIONS="detect_leaks=1:log_path=$work/reports/asan"
export LSAN_OPTIONS="suppressions=$work/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$work/reports/ubsan"
SANITIZER_WORDS='runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|SUMMARY: [A-Za-z]+Sanitizer'

# Waits until every MP3 file of the folder was opened and closed again (the load
# reads each one), the program (its process number comes on the input) ended, or the
# limit passed. Prints "ready" once it watches.
cat >"$work/watch_reads.py" <<'PYTHON'
import ctypes, os, select, struct, sys, time
folder, limit = sys.argv[1], float(sys.argv[2])
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(os.O_CLOEXEC)
IN_CLOSE_NOWRITE = 0x10
if fd < 0 or libc.inotify_add_watch(fd, folder.encode(), IN_CLOSE_NOWRITE) < 0:
    sys.exit('inotify: ' + os.strerror(ctypes.get_errno()))
wanted = {n for n in os.listdir(folder) if n.lower().endswith('.mp3')}
print('ready', flush=True)
pid = int(sys.stdin.readline())
end = time.monotonic() + limit
while wanted:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        sys.exit('the program ended before it read ' + ', '.join(sorted(wanted)))
    left = end - time.monotonic()
    if left <= 0:
        sys.exit('not read within the limit: ' + ', '.join(sorted(wanted)))
    if not select.select([fd], [], [], min(left, 0.2))[0]:
        continue
    data = os.read(fd, 65536)
    at = 0
    while at < len(data):
        _, _, _, size = struct.unpack_from('iIII', data, at)
        name = data[at + 16:at + 16 + size].rstrip(b'\0').decode('utf-8', 'surrogateescape')
        wanted.discard(name)
        at += 16 + size
PYTHON

# What the sanitizers said so far, with the program's output of the run.
show_reports() {
  cat "$work/$1.log" >&2
  if compgen -G "$work/reports/*" >/dev/null; then cat "$work/reports/"* >&2; fi
}

# One run of the program over a copy of `source`.
run_over() {
  local source=$1 label=$2
  local folder="$work/music/$label"
  mkdir -p "$folder"
  cp "$source"/*.mp3 "$folder"/
  local started=$SECONDS
  coproc WATCH { /usr/bin/python3 "$work/watch_reads.py" "$folder" "$LIMIT"; }
  local watcher=$WATCH_PID
  read -r _ <&"${WATCH[0]}"
  "$PROGRAM" "$folder" >"$work/$label.log" 2>&1 &
  program=$!
  echo "$program" >&"${WATCH[1]}"
  if ! wait "$watcher"; then
    echo "sanitize-program: $label: the program did not read the folder" >&2
    show_reports "$label"
    exit 1
  fi
  # Alt+X quits; a key that comes while the load still holds the window is refused
  # (or goes to a message box, which Escape closes), so it is pressed until the
  # program has ended.
  local window=
  while kill -0 "$program" 2>/dev/null && [ $((SECONDS - started)) -lt "$LIMIT" ]; do
    window=$(xdotool search --onlyvisible --name '^Lumivox' 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then
      xdotool windowfocus --sync "$window" key --clearmodifiers Escape alt+x 2>/dev/null || true
    fi
    sleep 1
  done
  local status=0
  if kill -0 "$program" 2>/dev/null; then
    echo "sanitize-program: $label: the program did not end within ${LIMIT} s" >&2
    status=1
  else
    wait "$program" || status=$?
  fi
  program=
  echo "sanitize-program: $label: $(ls "$folder" | wc -l) files read, ended with status $status after $((SECONDS - started)) s"
  if [ "$status" != 0 ] || grep -Eq "$SANITIZER_WORDS" "$work/$label.log" || compgen -G "$work/reports/*" >/dev/null; then
    echo "sanitize-program: $label: the sanitizers reported (or the program failed):" >&2
    show_reports "$label"
    exit 1
  fi
}

run_over "$ROOT/samples" samples
run_over "$ROOT/tests/fixtures/damaged" damaged
echo "sanitize-program: no sanitizer report"

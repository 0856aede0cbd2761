#!/usr/bin/env bash
# Times starting on a built tree, where nothing needs compiling:
#   program   from the exec of build/src/app/lumivox over an empty folder to its main
#             window shown, wall clock and the program's CPU time (user and system, all
#             its threads), on a virtual display of its own with settings in a temporary
#             folder: a first start, and the next one over the settings it wrote; once
#             more under strace, its openat calls and how many of them opened a
#             character-set converter module;
#   run.sh    from `bash scripts/run.sh samples` to the main window shown (on a virtual
#             display of its own, with settings in a temporary folder);
#   test.sh   from `bash scripts/test.sh` to the start of its first test (the run is
#             ended there);
#   configure CMake's configure step of build/ (what `cmake --build` runs after a CMake
#             file changed), with the kept scans of the unity batches and without them.
# Builds everything first. Usage: bash bench/start_times.sh [rounds] (default 3).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

now() { date +%s%N; }
# Seconds since a time of now(), with two decimals.
since() { local t; t=$(now); printf '%d.%02d' $(((t - $1) / 1000000000)) $(((t - $1) / 10000000 % 100)); }

# Waits up to 12 s for the main window; prints the seconds since $1, or "none".
wait_window() {
  local _
  for _ in $(seq 600); do
    if xdotool search --onlyvisible --name '^Lumivox$' >/dev/null 2>&1; then
      since "$1"
      return
    fi
    sleep 0.02
  done
  echo none
}

# One start of run.sh up to its window, under xvfb-run (this script again, --window).
if [ "${1:-}" = --window ]; then
  settings=$(mktemp -d)
  start=$(now)
  XDG_CONFIG_HOME="$settings" setsid bash scripts/run.sh samples >/dev/null 2>&1 &
  program=$!
  shown=$(wait_window "$start")
  # run.sh ends in the program itself (exec), in a process group of its own.
  kill -TERM -- "-$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  rm -rf "$settings"
  echo "$shown"
  exit
fi

# One start of the program over an empty folder up to its window, under xvfb-run (this
# script again, --program): "wall-seconds cpu-seconds" of a first start (no settings),
# then of the next one over the settings the first wrote when Alt+X ended it. With
# --trace, a first start under strace: "openat-calls converter-module-opens".
if [ "${1:-}" = --program ] || [ "${1:-}" = --trace ]; then
  settings=$(mktemp -d)
  empty=$(mktemp -d)
  trace=$(mktemp)
  times=$(mktemp)
  # Starts the program (after the tracer's words, if any) and prints the seconds to its
  # window and its CPU seconds then; leaves its process id in $program.
  start_program() {
    local start shown ticks
    start=$(now)
    XDG_CONFIG_HOME="$settings" "$@" build/src/app/lumivox "$empty" >/dev/null 2>&1 &
    program=$!
    shown=$(wait_window "$start")
    # Fields 14 and 15 of the process's stat: user and system time of all its threads.
    ticks=$(awk '{print $14 + $15}' "/proc/$program/stat" 2>/dev/null || echo 0)
    echo "$shown $(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", t / hz}')"
  }
  if [ "$1" = --trace ]; then
    start_program strace -f -qq -e trace=openat -o "$trace" >/dev/null
    # strace's child is the program.
    kill -TERM "$(pgrep -P "$program")" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    echo "$(grep -c 'openat(' "$trace") $(grep -cE '/gconv/[^"]*\.so".* = [0-9]+$' "$trace")"
  else
    start_program >"$times"
    # Alt+X ends it as a user does, so that it writes its settings; without a window
    # manager xdotool gives the window the focus first.
    for _ in 1 2 3 4; do
      xdotool search --onlyvisible --name '^Lumivox$' windowfocus --sync %1 key alt+x >/dev/null 2>&1 || true
      for _ in $(seq 100); do
        kill -0 "$program" 2>/dev/null || break 2
        sleep 0.05
      done
    done
    kill -TERM "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    start_program >>"$times"
    kill -TERM "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    echo $(cat "$times")
  fi
  rm -rf "$settings" "$empty" "$trace" "$times"
  exit
fi

rounds=${1:-3}
bash scripts/deps.sh
bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j3 >/dev/null

# One run of test.sh up to the first line of ctest that starts or reports a test.
first_test() {
  local start line at=""
  start=$(now)
  coproc TESTS { exec setsid bash scripts/test.sh 2>&1; }
  local out=${TESTS[0]} group=$TESTS_PID
  while IFS= read -r line <&"$out"; do
    if [[ $line =~ ^\ *(Start\ +[0-9]+:|[0-9]+/[0-9]+\ Test\ +#) ]]; then
      at=$(since "$start")
      break
    fi
  done
  kill -TERM -- "-$group" 2>/dev/null || true
  wait "$group" 2>/dev/null || true
  echo "${at:-none}"
}

configure_time() {
  local start
  start=$(now)
  cmake -S . -B build >/dev/null
  since "$start"
}

display() { xvfb-run -a -s "-screen 0 1280x800x24" bash "$ROOT/bench/start_times.sh" "$@"; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
if command -v strace >/dev/null; then
  read -r opens converters < <(display --trace)
  echo "program over an empty folder, under strace: $opens openat calls, $converters of them converter modules"
fi
for r in $(seq "$rounds"); do
  read -r wall cpu nextWall nextCpu < <(display --program)
  echo "round $r: program exec to window over an empty folder: first start $wall s wall, $cpu s CPU" \
    "(goal: at most 0.5 s CPU); next start $nextWall s wall, $nextCpu s CPU"
  window=$(display --window)
  tests=$(first_test)
  kept=$(configure_time)
  rm -f build/CMakeFiles/LvUnityScans.cmake
  fresh=$(configure_time)
  echo "round $r: run.sh to window $window s (goal: at most 2 s); test.sh to first test $tests s;" \
    "configure $kept s ($fresh s without kept scans)"
done

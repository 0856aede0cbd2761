#!/usr/bin/env bash
# Times starting on a built tree, where nothing needs compiling:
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

# One start of run.sh up to its window, under xvfb-run (this script again, --window).
if [ "${1:-}" = --window ]; then
  settings=$(mktemp -d)
  start=$(now)
  XDG_CONFIG_HOME="$settings" setsid bash scripts/run.sh samples >/dev/null 2>&1 &
  program=$!
  shown=""
  for _ in $(seq 600); do
    if xdotool search --onlyvisible --name '^Lumivox$' >/dev/null 2>&1; then
      shown=$(since "$start")
      break
    fi
    sleep 0.02
  done
  # run.sh ends in the program itself (exec), in a process group of its own.
  kill -TERM -- "-$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  rm -rf "$settings"
  echo "${shown:-none}"
  exit
fi

rounds=${1:-3}
bash scripts/deps.sh
bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j4 >/dev/null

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

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for r in $(seq "$rounds"); do
  window=$(xvfb-run -a -s "-screen 0 1280x800x24" bash "$ROOT/bench/start_times.sh" --window)
  tests=$(first_test)
  kept=$(configure_time)
  rm -f build/CMakeFiles/LvUnityScans.cmake
  fresh=$(configure_time)
  echo "round $r: run.sh to window $window s; test.sh to first test $tests s;" \
    "configure $kept s ($fresh s without kept scans)"
done

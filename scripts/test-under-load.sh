#!/usr/bin/env bash
# Runs the display tests while two busy loops per core run beside them, and reports
# pass or fail, the time and the load average of each round. It is not part of CI: it
# is how the tests are shown to wait for what they check instead of for the time a
# quiet machine takes.
#
#   bash scripts/test-under-load.sh [-R REGEX] [-n ROUNDS] [-b BUILD_DIR] [-- COMMAND...]
#
#   -R REGEX      only the display tests whose CTest name matches (ctest -R)
#   -n ROUNDS     rounds in a row (default 1); stops at the first failing round
#   -b BUILD_DIR  the build folder (default build; built first, configured if new)
#   -- COMMAND    runs COMMAND beside the loops instead of the display tests, e.g.
#                 `-- bash scripts/test.sh` for the whole test command
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

filter=
rounds=1
build=build
command=()
while [ $# -gt 0 ]; do
  case $1 in
    -R) filter=$2; shift 2 ;;
    -n) rounds=$2; shift 2 ;;
    -b) build=$2; shift 2 ;;
    --) shift; command=("$@"); break ;;
    *) echo "usage: bash scripts/test-under-load.sh [-R REGEX] [-n ROUNDS] [-b BUILD_DIR] [-- COMMAND...]" >&2
       exit 2 ;;
  esac
done
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "ROUNDS must be a positive number" >&2
  exit 2
fi

cores=$(nproc)
export LC_ALL=C.UTF-8
if [ ${#command[@]} -eq 0 ]; then
  # Built before the loops start: the rounds time the tests alone.
  if [ ! -f "$build/CMakeCache.txt" ]; then
    bash scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$build" -j"$cores"
fi

# Two busy loops per core. Each also ends by itself within about a second once this
# script is gone, whatever ended it (even SIGKILL, which no trap sees).
loops=()
stop_loops() {
  if [ ${#loops[@]} -gt 0 ]; then
    kill "${loops[@]}" 2>/dev/null || true
    wait "${loops[@]}" 2>/dev/null || true
    loops=()
  fi
}
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
script_pid=$$
for _ in $(seq $((2 * cores))); do
  (
    trap - EXIT INT TERM HUP
    while kill -0 "$script_pid" 2>/dev/null; do
      for ((i = 0; i < 200000; i++)); do :; done
    done
  ) &
  loops+=($!)
done
echo "load check: $((2 * cores)) busy loops beside the tests on $cores cores"

load() { cut -d ' ' -f 1-3 /proc/loadavg; }
status=0
for round in $(seq "$rounds"); do
  start=$(date +%s.%N)
  load_start=$(load)
  if [ ${#command[@]} -gt 0 ]; then
    "${command[@]}" && rc=0 || rc=$?
  else
    (cd "$build" && LV_PRIVATE_DISPLAY=1 ctest -L gui ${filter:+-R "$filter"} --output-on-failure \
        -j"$((cores * 2))") && rc=0 || rc=$?
  fi
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
  verdict=passed
  [ "$rc" = 0 ] || verdict="FAILED (exit status $rc)"
  echo "load check round $round of $rounds: $verdict in $seconds s; load average $load_start at the start, $(load) at the end"
  if [ "$rc" != 0 ]; then
    status=$rc
    break
  fi
done
exit "$status"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the headless tests, the
# display tests on virtual X servers, then the headless tests of the tag engine and
# the core in a sanitizer build, the program itself under the sanitizers, and a minute
# of fuzzing. A failing stage does not stop the later ones; the exit status says
# whether all passed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
export LC_ALL=C.UTF-8

passed=0
failed=0
stages_failed=()
# Runs ctest in a build folder and adds its counts to the totals: test cases, also
# where one CTest test (a shard) runs several of them, as GoogleTest's summaries in
# CTest's log of the run count them.
run_ctest() {
  local dir=$1; shift
  local log
  log=$(mktemp)
  if ! (cd "$dir" && "$@") 2>&1 | tee "$log"; then
    stages_failed+=("$dir: $*")
  fi
  local line
  line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  if [ -n "$line" ]; then
    local f t cases_passed cases_failed
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    cases_passed=$(sum_cases PASSED "$dir/Testing/Temporary/LastTest.log")
    cases_failed=$(sum_cases FAILED "$dir/Testing/Temporary/LastTest.log")
    # A test that crashed before its summary still counts as one failed.
    passed=$((passed + (cases_passed > t - f ? cases_passed : t - f)))
    failed=$((failed + (cases_failed > f ? cases_failed : f)))
  fi
}
# The cases in GoogleTest's "[  PASSED  ] 12 tests." (or FAILED) lines of a log.
sum_cases() {
  { grep -hoE "^\[  $1  \] [0-9]+ tests?[.,]" "$2" 2>/dev/null || true; } | awk '{ n += $(NF - 1) } END { print n + 0 }'
}

# Each build folder is configured once (scripts/configure.sh); later runs leave it to
# `cmake --build`, which configures again by itself when a CMake file changed.
bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
run_ctest build ctest -LE gui --output-on-failure -j"$jobs"
# The display tests run in shards of their programs, each on a virtual X server of its
# own (cmake/PrivateDisplay.sh), side by side; they wait for the toolkit more than they
# compute.
if (cd build && ctest -L gui -N | grep -q 'Total Tests: [1-9]'); then
  LV_PRIVATE_DISPLAY=1 run_ctest build ctest -L gui --output-on-failure -j"$((jobs * 2))"
fi

# The sanitizer build holds the program too (scripts/sanitize-program.sh runs it from
# here, with these options), but tests only the layers below the windows.
bash scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DLV_SANITIZE=ON -DLV_WINDOWS=ON \
  -DLV_WINDOW_TESTS=OFF -DLV_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan ctest -LE gui --output-on-failure -j"$jobs"

# The whole program, windows included, under the same sanitizers over the samples and
# the damaged files.
bash scripts/sanitize-program.sh || stages_failed+=("the program under the sanitizers")

# About a minute of fuzzing (clang-14, libFuzzer, fixed seed): 15 s for each target,
# the file loader and the parsers of the lookup's server replies.
bash scripts/fuzz.sh 15 || stages_failed+=("fuzzing")

echo "tests: ${passed} passed, ${failed} failed"
if [ ${#stages_failed[@]} -gt 0 ]; then
  printf 'failed: %s\n' "${stages_failed[@]}"
  exit 1
fi

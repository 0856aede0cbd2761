#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the headless tests, the
# display tests under a virtual X server, then the headless tests of the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
export LC_ALL=C.UTF-8

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest -LE gui --output-on-failure -j"$jobs")
if (cd build && ctest -L gui -N | grep -q 'Total Tests: [1-9]'); then
  (cd build && xvfb-run -a ctest -L gui --output-on-failure)
fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLV_SANITIZE=ON -DLV_GUI_TESTS=OFF
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest -LE gui --output-on-failure -j"$jobs")

# About a minute of fuzzing of the file loader (clang-14, libFuzzer, fixed seed).
bash scripts/fuzz.sh 60

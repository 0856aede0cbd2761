#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs it for a while (default 60 s)
# with the committed fixtures as seed corpus. Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_FUZZ=ON \
      -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_load
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
find tests/fixtures -type f \( -name '*.mp3' -o -name '*.bin' \) -exec cp {} "$corpus"/ \;
ASAN_OPTIONS=detect_leaks=0 ./build-fuzz/tests/fuzz/fuzz_load -max_total_time="$secs" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"

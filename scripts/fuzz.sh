#!/usr/bin/env bash
# Builds the libFuzzer target (tests/fuzz/FuzzLoad.cpp: arbitrary bytes loaded as a
# file through MP3File) with clang-14 and runs it for a while (default 60 s) with the
# committed fixtures as seed corpus and a fixed seed.
# Usage: scripts/fuzz.sh [seconds]; JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
jobs=${JOBS:-$(nproc)}
# The compiler by its full path, as the cache keeps it (else every run configures again).
clang=$(command -v clang++-14 || echo clang++-14)
bash scripts/configure.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_FUZZ=ON \
      -DCMAKE_CXX_COMPILER="$clang" >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_load
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
# Same-named fixtures of different folders are all kept.
find tests/fixtures -type f \( -name '*.mp3' -o -name '*.bin' -o -name '*.id3' \) -print0 |
  while IFS= read -r -d '' f; do cp "$f" "$corpus/$(echo "$f" | tr / _)"; done
ASAN_OPTIONS=detect_leaks=0 ./build-fuzz/tests/fuzz/fuzz_load -seed=1 -max_total_time="$secs" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"

#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang-14 and runs each for a while with
# its seed corpus and a fixed seed:
#   fuzz_load           arbitrary bytes loaded as a file through MP3File
#                       (seeds: the committed fixtures)
#   fuzz_freedb         a freedb query or read reply through its parsers
#                       (seeds: tests/fuzz/seeds/freedb)
#   fuzz_musicbrainz    a MusicBrainz reply through the client's parse entry point
#                       (seeds: tests/fixtures/musicbrainz)
#   fuzz_cover_replies  a Discogs or store reply through the XML entry point and both
#                       parsers (seeds: tests/fuzz/seeds/covers)
#   fuzz_pictures       a picture from a file or a server: its header, its PNG chunks and
#                       the TGA check here, then every registered format through the
#                       picture decoder's process, shown and checked whole (seeds:
#                       tests/fuzz/seeds/pictures, one or more of each format, and the
#                       fixtures' pictures)
# Usage: scripts/fuzz.sh [seconds per target, default 15] [target...]; all targets when
# none is named. JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-15}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_load fuzz_freedb fuzz_musicbrainz fuzz_cover_replies fuzz_pictures)
fi
jobs=${JOBS:-$(nproc)}
# The compiler by its full path, as the cache keeps it (else every run configures again).
clang=$(command -v clang++-14 || echo clang++-14)
bash scripts/configure.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_FUZZ=ON \
      -DCMAKE_CXX_COMPILER="$clang" >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Copies the files that `find` finds with the arguments given into a new corpus folder
# named by the first; same-named files of different folders are all kept.
corpus() {
  local dir="$work/$1"; shift
  mkdir -p "$dir"
  find "$@" -print0 | while IFS= read -r -d '' f; do cp "$f" "$dir/$(echo "$f" | tr / _)"; done
  echo "$dir"
}

for target in "${targets[@]}"; do
  echo "== $target: ${secs} s"
  leaks=1
  timeout=10
  case $target in
    fuzz_load)
      leaks=0
      dir=$(corpus load tests/fixtures -type f \( -name '*.mp3' -o -name '*.bin' -o -name '*.id3' \))
      maxlen=65536 ;;
    fuzz_freedb) dir=$(corpus freedb tests/fuzz/seeds/freedb -type f); maxlen=16384 ;;
    fuzz_musicbrainz) dir=$(corpus musicbrainz tests/fixtures/musicbrainz -type f); maxlen=16384 ;;
    fuzz_cover_replies) dir=$(corpus covers tests/fuzz/seeds/covers -type f); maxlen=16384 ;;
    fuzz_pictures)
      dir=$(corpus pictures tests/fuzz/seeds/pictures -type f)
      corpus pictures tests/fixtures -type f \( -name '*.png' -o -name '*.jpg' -o -name '*.ico' -o -name '*.tga' \) >/dev/null
      # Past FuzzPictures' own bound per input (three pictures of 4 s, each with a
      # start of 1 s and a wait of 1.6 s before it: 19.8 s), so that one of its
      # decoders that spins is its finding, not a timeout.
      timeout=30
      maxlen=16384 ;;
    *) echo "unknown target: $target" >&2; exit 2 ;;
  esac
  # UBSan stops at its first report, as a crash does (the fuzz build's checks recover).
  ASAN_OPTIONS=detect_leaks=$leaks LSAN_OPTIONS=suppressions="$PWD/tests/fuzz/lsan.supp":print_suppressions=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "./build-fuzz/tests/fuzz/$target" -seed=1 -max_total_time="$secs" -max_len="$maxlen" \
    -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1 "$dir"
done

#!/usr/bin/env bash
# Regenerates the MP3 test fixtures in tests/fixtures/: audio made by lame from a
# generated sine, tags written by Debian's python3-mutagen. The outputs are
# committed; tests never run this script.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures
py=/usr/bin/python3
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

$py scripts/fixtures/sine_wav.py "$work/st44.wav" 44100 2 1 440
$py scripts/fixtures/sine_wav.py "$work/mono22.wav" 22050 1 1 440

lame_q() { lame --silent --nohist "$@"; }

# MPEG-1 Layer III, 44.1 kHz stereo, CBR 128 kbit/s, with lame's Info header.
lame_q -m s -b 128 --cbr "$work/st44.wav" "$out/cbr128.mp3"
# VBR with a Xing header.
lame_q -m s -V 6 "$work/st44.wav" "$out/vbr_xing.mp3"
# VBR without any Xing/Info header.
lame_q -m s -V 6 --noreplaygain -t "$work/st44.wav" "$out/vbr_noxing.mp3"
# MPEG-2 Layer III, 22.05 kHz mono, CBR 64 kbit/s, with an Info header
# (at 32 kbit/s the frames are too small for lame to write one).
lame_q -m m -b 64 --cbr "$work/mono22.wav" "$out/mpeg2_mono.mp3"

# Tagged variants on the small MPEG-2 stream.
$py scripts/fixtures/tag_fixtures.py "$out/mpeg2_mono.mp3" "$out"

# Tags as common writers make them (mutagen where it can write them, by hand
# otherwise), for the test that a save keeps what the user did not change.
mkdir -p "$out/writers"
$py scripts/fixtures/writer_fixtures.py "$out/mpeg2_mono.mp3" "$out/writers"

ls -l "$out"
du -sh "$out"

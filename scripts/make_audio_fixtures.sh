#!/usr/bin/env bash
# Makes the small MPEG audio fixtures under tests/fixtures/audio/ with lame and
# writes expected.tsv: the properties that mutagen reads from each file, and the
# number of frames that a walk over the frame headers finds.
# The fixtures are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/audio
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A deterministic input: a gliding tone with a little pseudo-random noise, loud
# and quiet stretches so that a VBR encoder varies its frames.
/usr/bin/python3 - "$work" <<'EOF'
import math, struct, sys, wave

def make(path, seconds, rate, channels):
    seed = 12345
    frames = bytearray()
    for n in range(int(seconds * rate)):
        t = n / rate
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = (seed / 0x7FFFFFFF - 0.5) * 0.2
        level = 0.9 if int(t * 4) % 2 == 0 else 0.15
        v = level * math.sin(2 * math.pi * (220 + 400 * t) * t) + noise * level
        s = max(-32767, min(32767, int(v * 32767)))
        for c in range(channels):
            frames += struct.pack('<h', s if c == 0 else -s // 2)
    with wave.open(path, 'wb') as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))

make(sys.argv[1] + '/short.wav', 0.5, 44100, 2)
make(sys.argv[1] + '/long.wav', 1.2, 44100, 2)
EOF

enc() { lame --quiet --noreplaygain "$@"; }
enc -b 128 -m s "$work/short.wav" "$out/cbr128.mp3"
enc -V 9 -m j --resample 32 "$work/long.wav" "$out/vbr_xing.mp3"
enc -V 9 -m j --resample 32 -t "$work/long.wav" "$out/vbr_noxing.mp3"
# 48 kbit/s leaves room for the Info header in a 16 kHz mono frame.
enc -b 48 -m m --resample 16 "$work/long.wav" "$out/mpeg2_mono.mp3"

# Expected values. Duration in milliseconds as mutagen computes it, and the
# encoder delay and padding (in samples) that mutagen subtracts from a LAME file.
/usr/bin/python3 - "$out" <<'EOF' > "$out/expected.tsv"
import sys, os
import mutagen.mp3

BITRATES = {
    (1, 1): [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
    (1, 2): [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (1, 3): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (2, 1): [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
    (2, 2): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
BITRATES[(2, 3)] = BITRATES[(2, 2)]
RATES = {1: [44100, 48000, 32000], 2: [22050, 24000, 16000], 25: [11025, 12000, 8000]}

def count_frames(data):
    # Walks frame by frame from the first sync; the fixtures hold no tags.
    pos, n = 0, 0
    while pos + 4 <= len(data):
        b1, b2 = data[pos + 1], data[pos + 2]
        if data[pos] != 0xFF or (b1 & 0xE0) != 0xE0:
            break
        ver = {3: 1, 2: 2, 0: 25}[(b1 >> 3) & 3]
        layer = 4 - ((b1 >> 1) & 3)
        kbps = BITRATES[(1 if ver == 1 else 2, layer)][b2 >> 4]
        rate = RATES[ver][(b2 >> 2) & 3]
        pad = (b2 >> 1) & 1
        spf = 384 if layer == 1 else (576 if layer == 3 and ver != 1 else 1152)
        if layer == 1:
            length = (12 * kbps * 1000 // rate + pad) * 4
        else:
            length = spf // 8 * kbps * 1000 // rate + pad
        pos += length
        n += 1
    return n

MODES = ['Stereo', 'Joint stereo', 'Dual channel', 'Mono']
print('#file\tmode\tfrequency\tbitrate\tduration_ms\tframes')
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith('.mp3'):
        continue
    path = os.path.join(sys.argv[1], name)
    info = mutagen.mp3.MP3(path).info
    with open(path, 'rb') as f:
        frames = count_frames(f.read())
    print('%s\t%s\t%d\t%d\t%d\t%d' % (name, MODES[info.mode], info.sample_rate,
                                       info.bitrate, round(info.length * 1000), frames))
EOF
ls -l "$out"
cat "$out/expected.tsv"

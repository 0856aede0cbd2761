#!/usr/bin/python3
"""Writes samples/: a few small MP3 files with invented tags for trying the program
and for the README's screenshot. Audio: copies of tests/fixtures/audio/cbr128.mp3;
tags: Debian's python3-mutagen. Run from anywhere: /usr/bin/python3 scripts/make_samples.py"""
import os
import shutil

from mutagen.id3 import ID3, COMM, TALB, TCON, TIT2, TPE1, TRCK, TYER, USLT

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AUDIO = os.path.join(ROOT, "tests", "fixtures", "audio", "cbr128.mp3")
OUT = os.path.join(ROOT, "samples")

# Invented bands, albums and titles.
SAMPLES = [
    ("01 - Harbour Lights.mp3", "The Paper Lanterns", "Low Tide Songs", "Harbour Lights", "1", "2019", "Folk"),
    ("02 - Copper Sky.mp3", "The Paper Lanterns", "Low Tide Songs", "Copper Sky", "2", "2019", "Folk"),
    ("03 - Night Ferry.mp3", "The Paper Lanterns", "Low Tide Songs", "Night Ferry", "3", "2019", "Folk"),
    ("04 - Static Bloom.mp3", "Orbit Garden", "Signals", "Static Bloom", "1", "2021", "Electronic"),
    ("05 - Slow Satellite.mp3", "Orbit Garden", "Signals", "Slow Satellite", "2", "2021", "Electronic"),
    ("06 - Café Pequeño.mp3", "Marta Quílez", "Canciones de Invierno", "Café Pequeño", "7", "2015", "Latin"),
]

# Invented lyrics for the first sample (a USLT frame), for the lyrics view.
LYRICS = {
    "01 - Harbour Lights.mp3": "Harbour lights along the water,\n"
                               "one for every boat gone out;\n"
                               "I count them from the window\n"
                               "till the tide turns them about.\n"
                               "\n"
                               "Low tide, low tide,\n"
                               "bring the sailors home.",
}


# A file from an older Russian-language player: only an ID3v1 tag, its text stored in
# windows-1251 bytes (read it with the view encoding windows-1251).
CYRILLIC = ("07 - Privet.mp3", "Привет", "Белые ночи", "Город")


def id3v1(title, artist, album, codec):
    def field(text, size):
        return text.encode(codec)[:size].ljust(size, b"\0")
    return b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + b"2003" + b"\0" * 28 + b"\0\x01\xff"


def main():
    os.makedirs(OUT, exist_ok=True)
    name, title, artist, album = CYRILLIC
    path = os.path.join(OUT, name)
    shutil.copyfile(AUDIO, path)
    with open(path, "ab") as f:
        f.write(id3v1(title, artist, album, "cp1251"))
    for name, artist, album, title, track, year, genre in SAMPLES:
        path = os.path.join(OUT, name)
        shutil.copyfile(AUDIO, path)
        tag = ID3()
        tag.add(TIT2(encoding=1, text=title))
        tag.add(TPE1(encoding=1, text=artist))
        tag.add(TALB(encoding=1, text=album))
        tag.add(TRCK(encoding=0, text=track))
        tag.add(TYER(encoding=0, text=year))
        tag.add(TCON(encoding=0, text=genre))
        tag.add(COMM(encoding=0, lang="eng", desc="", text="Sample for Lumivox"))
        if name in LYRICS:
            tag.add(USLT(encoding=1, lang="eng", desc="", text=LYRICS[name]))
        tag.save(path, v2_version=3, v1=2)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes samples/: a few small MP3 files with invented tags for trying the program
and for the README's screenshot. Audio: copies of tests/fixtures/audio/cbr128.mp3;
tags: Debian's python3-mutagen; the first sample's two pictures are drawn here with
python3-pil. Run from anywhere: /usr/bin/python3 scripts/make_samples.py"""
import io
import os
import shutil

from mutagen.id3 import ID3, APIC, COMM, TALB, TCON, TIT2, TPE1, TRCK, TYER, USLT
from PIL import Image, ImageDraw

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


def front_cover():
    """A JPEG of 240x240: harbour lights over a dark sea at dusk."""
    img = Image.new("RGB", (240, 240))
    draw = ImageDraw.Draw(img)
    for y in range(150):
        t = y / 150
        draw.line([(0, y), (239, y)], fill=(int(40 + 200 * t), int(50 + 90 * t), int(110 - 30 * t)))
    for y in range(150, 240):
        t = (y - 150) / 90
        draw.line([(0, y), (239, y)], fill=(int(20 - 10 * t), int(40 - 20 * t), int(70 - 30 * t)))
    draw.ellipse([150, 110, 210, 170], fill=(250, 200, 120))
    for i, x in enumerate(range(18, 240, 34)):
        h = 12 + (i * 7) % 20
        draw.rectangle([x, 150 - h, x + 14, 150], fill=(30, 30, 50))
        draw.ellipse([x + 4, 150 - h - 6, x + 10, 150 - h], fill=(255, 230, 140))
        draw.line([(x + 7, 156), (x + 7, 156 + 30 + (i * 5) % 25)], fill=(230, 190, 110), width=2)
    out = io.BytesIO()
    img.save(out, "JPEG", quality=85)
    return out.getvalue()


def back_cover():
    """A PNG of 200x200: the track list's stripes on sand."""
    img = Image.new("RGB", (200, 200), (232, 220, 196))
    draw = ImageDraw.Draw(img)
    for i in range(6):
        y = 30 + i * 26
        draw.rectangle([24, y, 24 + 150 - (i * 17) % 60, y + 10], fill=(70, 90, 120))
        draw.ellipse([178 - 4, y, 178 + 6, y + 10], fill=(190, 120, 70))
    out = io.BytesIO()
    img.save(out, "PNG")
    return out.getvalue()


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
        if name.startswith("01 "):
            tag.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="Harbour at dusk", data=front_cover()))
            tag.add(APIC(encoding=0, mime="image/png", type=4, desc="Track list", data=back_cover()))
        if name in LYRICS:
            tag.add(USLT(encoding=1, lang="eng", desc="", text=LYRICS[name]))
        tag.save(path, v2_version=3, v1=2)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the Lyrics3 test files into tests/fixtures/lyrics3/.

Each file is a few hundred bytes of fake audio, an optional Lyrics3 block
(version 1: LYRICSBEGIN text LYRICSEND; version 2: LYRICSBEGIN, fields of a
3-byte id, a 5-digit size and the value, a 6-digit size of everything so far,
LYRICS200) and an optional 128-byte ID3v1.1 tag. Texts are ISO-8859-1. One file
has an APEv2 tag and ID3v2.3 and ID3v1.1 tags written by Debian's python3-mutagen
around its block.
"""
import os
import sys
import tempfile

from mutagen.apev2 import APEv2
from mutagen.id3 import ID3, TIT2, TPE1

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "lyrics3")


def audio(n=300):
    # Deterministic filler that starts like an MPEG frame header.
    return bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes((i * 37 + 11) % 256 for i in range(n - 4))


def id3v1(title=b"", artist=b"", album=b"", year=b"", comment=b"", track=0, genre=255):
    def pad(s, n):
        return s[:n] + b"\0" * (n - len(s[:n]))
    return b"TAG" + pad(title, 30) + pad(artist, 30) + pad(album, 30) + pad(year, 4) + pad(comment, 28) + \
        bytes([0, track, genre])


def v1(text):
    assert len(text) <= 5100
    return b"LYRICSBEGIN" + text + b"LYRICSEND"


def field(fid, value):
    assert len(fid) == 3 and len(value) <= 99999
    return fid + b"%05d" % len(value) + value


def v2(fields, size=None):
    body = b"LYRICSBEGIN" + b"".join(fields)
    if size is None:
        size = b"%06d" % len(body)
    return body + size + b"LYRICS200"


LYRICS = b"[00:12]First line\r\n[01:23]Second line\r\nCaf\xe9 au lait\r\n"
LONG_TITLE = b"A Title Much Longer Than Thirty Characters"
LONG_ARTIST = b"An Artist Whose Name Exceeds Thirty"
LONG_ALBUM = b"An Album Name Beyond The ID3v1 Field"
LONG_COMMENT = b"A comment that is longer than twenty-eight bytes"
IMGS = b"cover.jpg||Front cover||[00:00]\r\n../art/back.png||Back||\r\nhttp://example.org/x.gif||||[01:00]\r\n"
TAG = id3v1(LONG_TITLE, LONG_ARTIST, LONG_ALBUM, b"2001", LONG_COMMENT, 3, 17)

FULL_V2 = v2([
    field(b"IND", b"11"),
    field(b"LYR", LYRICS),
    field(b"INF", LONG_COMMENT),
    field(b"AUT", b"J. Writer"),
    field(b"EAL", LONG_ALBUM),
    field(b"EAR", LONG_ARTIST),
    field(b"ETT", LONG_TITLE),
    field(b"XYZ", b"unknown field"),
    field(b"IMG", IMGS),
])


def ape_id3_around(audio_bytes, block):
    """An APEv2 tag (Title "Ape title", Artist "Ape artist"), then ID3v2.3 and
    ID3v1.1 tags (TIT2 "Old title", TPE1 "Artist") by mutagen, whose APEv2
    writer drops an ID3v1 tag behind it; the block goes between the APEv2 and
    the ID3v1 tag."""
    fd, path = tempfile.mkstemp(suffix=".mp3")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(audio_bytes)
        ape = APEv2()
        ape["Title"] = "Ape title"
        ape["Artist"] = "Ape artist"
        ape.save(path)
        id3 = ID3()
        id3.add(TIT2(encoding=0, text="Old title"))
        id3.add(TPE1(encoding=0, text="Artist"))
        id3.save(path, v2_version=3, v1=2, padding=lambda info: 300)
        with open(path, "rb") as f:
            data = f.read()
    finally:
        os.remove(path)
    return data[:-128] + block + data[-128:]


def files():
    a = audio()
    yield "v1.mp3", a + v1(LYRICS) + TAG
    yield "v1_no_id3v1.mp3", a + v1(b"Only lyrics here") + b""
    yield "v1_empty.mp3", a + v1(b"") + TAG
    yield "v1_5100.mp3", audio(6000) + v1(b"x" * 5100) + TAG
    # The begin marker one byte too far from the end marker.
    yield "v1_too_far.mp3", audio(6000) + b"LYRICSBEGIN" + b"y" * 5101 + b"LYRICSEND" + TAG
    yield "v1_two_begins.mp3", a + b"LYRICSBEGINfirst LYRICSBEGINsecond" + b"LYRICSEND" + TAG
    yield "v2.mp3", a + FULL_V2 + TAG
    yield "v2_no_id3v1.mp3", a + FULL_V2
    yield "v2_lyrics_only.mp3", a + v2([field(b"LYR", b"abc")]) + TAG
    yield "v2_size_not_number.mp3", a + v2([field(b"LYR", b"abc")], size=b"00x021") + TAG
    yield "v2_size_before_start.mp3", a + v2([field(b"LYR", b"abc")], size=b"900000") + TAG
    yield "v2_size_too_small.mp3", a + v2([field(b"LYR", b"abc")], size=b"000010") + TAG
    # The size points into the audio, where there is no begin marker.
    yield "v2_no_begin.mp3", a + v2([field(b"LYR", b"abc")], size=b"000030") + TAG
    # The third field claims more bytes than the block has.
    yield "v2_field_overrun.mp3", a + v2([field(b"AUT", b"Writer"), field(b"ETT", LONG_TITLE),
                                          b"EAR00500short"]) + TAG
    yield "v2_field_size_bad.mp3", a + v2([field(b"AUT", b"Writer"), b"ETT0x005hello"]) + TAG
    yield "v2_ind_zero.mp3", a + v2([b"IND00000", field(b"LYR", b"abc")]) + TAG
    yield "v2_img_broken_line.mp3", a + v2([field(b"IMG", b"one.jpg||first||\r\ntwo.jpg|only one\r\n"
                                                    b"three.jpg||third||\r\n")]) + TAG
    # Another program's block without lyrics, holding the album (which the ID3v1
    # tag lacks), the artist and the title, beside an APEv2 tag.
    yield "v2_no_lyrics_ape.mp3", ape_id3_around(a, v2([field(b"IND", b"00"), field(b"EAL", b"Album of the block"),
                                                        field(b"EAR", b"Artist"), field(b"ETT", b"Old title")]))
    # Fields, then bytes that read as no field.
    yield "v2_junk_after_fields.mp3", a + v2([field(b"IND", b"11"), field(b"LYR", LYRICS), field(b"INF", LONG_COMMENT),
                                               field(b"AUT", b"J. Writer"), b"\r\nno field here"]) + TAG
    # 148 bytes: an empty version 1 block and an ID3v1 tag, one byte short of a readable block.
    yield "short_148.mp3", v1(b"") + id3v1(b"Short")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in files():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())

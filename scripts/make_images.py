#!/usr/bin/python3
"""Writes the program's images into resources/ and lists them in resources/PROVENANCE.md.

Images with a common meaning come from Debian's tango-icon-theme (public domain);
the program's own ones are drawn here with PIL, some on top of a Tango image.
Needs: apt-get install tango-icon-theme python3-pil. Run: /usr/bin/python3 scripts/make_images.py
"""
import math
import os
import sys

from PIL import Image, ImageDraw

TANGO = "/usr/share/icons/Tango"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources")
SS = 4  # supersampling factor of drawn shapes

TANGO_LICENCE = "public domain (tango-icon-theme, /usr/share/doc/tango-icon-theme/copyright)"
OWN_LICENCE = "the project's own (drawn by scripts/make_images.py)"

provenance = {}  # file name -> (source, licence)


# ---------------------------------------------------------------- helpers

def tango(path, size):
    full = os.path.join(TANGO, "%dx%d" % (size, size), path + ".png")
    img = Image.open(full).convert("RGBA")
    if img.size != (size, size):
        img = img.resize((size, size), Image.LANCZOS)
    return img


def canvas(w, h=None):
    return Image.new("RGBA", (w, h if h is not None else w), (0, 0, 0, 0))


class Pen:
    """Draws at SS times the size and shrinks for smooth edges."""

    def __init__(self, w, h=None):
        self.w, self.h = w, (h if h is not None else w)
        self.img = canvas(self.w * SS, self.h * SS)
        self.d = ImageDraw.Draw(self.img)

    def s(self, pts):
        return [(x * SS, y * SS) for x, y in pts]

    def poly(self, pts, fill=None, outline=None, width=1.0):
        if fill:
            self.d.polygon(self.s(pts), fill=fill)
        if outline:
            p = self.s(pts)
            self.d.line(p + [p[0]], fill=outline, width=int(width * SS), joint="curve")

    def line(self, pts, fill, width=1.0):
        self.d.line(self.s(pts), fill=fill, width=int(width * SS), joint="curve")

    def ellipse(self, box, fill=None, outline=None, width=1.0):
        x0, y0, x1, y1 = box
        self.d.ellipse((x0 * SS, y0 * SS, x1 * SS, y1 * SS), fill=fill, outline=outline,
                       width=int(width * SS))

    def rect(self, box, fill=None, outline=None, width=1.0, radius=0):
        x0, y0, x1, y1 = box
        self.d.rounded_rectangle((x0 * SS, y0 * SS, x1 * SS, y1 * SS), radius=radius * SS,
                                 fill=fill, outline=outline, width=int(width * SS))

    def done(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def over(base, top, at=(0, 0)):
    out = base.copy()
    layer = canvas(*out.size)
    layer.paste(top, at)
    return Image.alpha_composite(out, layer)


def scaled(img, size):
    return img.resize((size, size), Image.LANCZOS)


def halo(img, radius=1, strength=1.0):
    """A white rim around the opaque pixels, so a badge stands out on its base and dark
    drawings on a dark background."""
    w, h = img.size
    rim = canvas(w, h)
    src = img.load()
    dst = rim.load()
    for y in range(h):
        for x in range(w):
            a = 0
            for dy in range(-radius, radius + 1):
                for dx in range(-radius, radius + 1):
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < w and 0 <= yy < h:
                        a = max(a, src[xx, yy][3])
            dst[x, y] = (255, 255, 255, int(a * strength))
    return Image.alpha_composite(rim, img)


def with_badge(base, badge_img, corner="br"):
    size = base.size[0]
    b = halo(badge_img)
    bw, bh = b.size
    x = size - bw if corner[1] == "r" else 0
    y = size - bh if corner[0] == "b" else 0
    return over(base, b, (x, y))


def stacked(base):
    """Two copies of an image, one behind the other: the "all" variants."""
    size = base.size[0]
    small = scaled(base, size - 3)
    out = over(canvas(size), small, (3, 0))
    return over(out, small, (0, 3))


# 5x7 pixel glyphs for the few letters the drawn images need.
GLYPHS = {
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "*": [".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."],
}


def text(img, s, x, y, colour, scale=1):
    px = img.load()
    for ch in s:
        g = GLYPHS[ch]
        for r, row in enumerate(g):
            for c, v in enumerate(row):
                if v == "#":
                    for sy in range(scale):
                        for sx in range(scale):
                            px[x + c * scale + sx, y + r * scale + sy] = colour
        x += (len(g[0]) + 1) * scale
    return img


def small_text(img, s, x, y, colour):
    """3x5 digits for the row numbers."""
    font = {
        "1": [".#.", "##.", ".#.", ".#.", "###"],
        "2": ["##.", "..#", ".#.", "#..", "###"],
        "3": ["##.", "..#", ".#.", "..#", "##."],
    }
    px = img.load()
    for ch in s:
        for r, row in enumerate(font[ch]):
            for c, v in enumerate(row):
                if v == "#":
                    px[x + c, y + r] = colour
        x += 4
    return img


# ---------------------------------------------------------------- drawn pieces

AMBER = (240, 176, 48, 255)
AMBER_DARK = (150, 100, 0, 255)
BLUE = (52, 101, 164, 255)
BLUE_DARK = (32, 74, 135, 255)
GREEN = (78, 154, 6, 255)
RED = (204, 0, 0, 255)
INK = (46, 52, 54, 255)


def tag_shape(size, label=None, label_colour=INK):
    """A luggage tag pointing left, with a hole; optionally a label on its body."""
    p = Pen(size)
    u = size / 16.0
    pts = [(0.8 * u, 8 * u), (5 * u, 3 * u), (15.2 * u, 3 * u), (15.2 * u, 13 * u), (5 * u, 13 * u)]
    p.poly(pts, fill=AMBER, outline=AMBER_DARK, width=max(1.0, u))
    p.ellipse((3.6 * u, 6.6 * u, 6.4 * u, 9.4 * u), fill=(255, 255, 255, 255), outline=AMBER_DARK,
              width=max(0.8, 0.8 * u))
    img = p.done()
    if label:
        w = len(label) * 6 - 1
        x = int(round(6.5 * u + (8.7 * u - w) / 2))
        text(img, label, max(0, min(x, size - w)), int(round(8 * u - 3.5)), label_colour)
    return img


def badge_plus(n):
    p = Pen(n)
    p.ellipse((0.5, 0.5, n - 0.5, n - 0.5), fill=GREEN)
    m = n / 2.0
    p.line([(m, 2.2), (m, n - 2.2)], (255, 255, 255, 255), 1.6)
    p.line([(2.2, m), (n - 2.2, m)], (255, 255, 255, 255), 1.6)
    return p.done()


def badge_cross(n):
    p = Pen(n)
    p.ellipse((0.5, 0.5, n - 0.5, n - 0.5), fill=RED)
    p.line([(2.6, 2.6), (n - 2.6, n - 2.6)], (255, 255, 255, 255), 1.5)
    p.line([(n - 2.6, 2.6), (2.6, n - 2.6)], (255, 255, 255, 255), 1.5)
    return p.done()


def badge_pencil(n):
    p = Pen(n)
    p.line([(1.8, n - 1.8), (n - 2.0, 2.0)], AMBER_DARK, 3.4)
    p.line([(1.8, n - 1.8), (n - 2.0, 2.0)], AMBER, 2.0)
    p.poly([(0.6, n - 0.6), (1.0, n - 3.4), (3.4, n - 1.0)], fill=INK)
    return p.done()


def badge_link(n):
    p = Pen(n)
    p.rect((0.6, n * 0.30, n * 0.62, n * 0.70), outline=BLUE_DARK, width=1.4, radius=n * 0.2)
    p.rect((n * 0.38, n * 0.30, n - 0.6, n * 0.70), outline=BLUE, width=1.4, radius=n * 0.2)
    return p.done()


def badge_disk(n):
    p = Pen(n)
    p.rect((0.5, 0.5, n - 0.5, n - 0.5), fill=BLUE, outline=BLUE_DARK, width=1, radius=1)
    p.rect((2.2, 0.5, n - 2.2, n * 0.42), fill=(238, 238, 236, 255))
    p.rect((n * 0.3, n * 0.62, n * 0.7, n - 0.5), fill=(186, 189, 182, 255))
    return p.done()


def badge_arrow_in(n):
    """Down arrow: the picture goes into the tag."""
    p = Pen(n)
    m = n / 2.0
    p.poly([(m - 1.6, 0.4), (m + 1.6, 0.4), (m + 1.6, n * 0.5), (n - 0.4, n * 0.5), (m, n - 0.4),
            (0.4, n * 0.5), (m - 1.6, n * 0.5)], fill=(245, 121, 0, 255), outline=(206, 92, 0, 255),
           width=0.8)
    return p.done()


def badge_note(n):
    p = Pen(n)
    p.ellipse((0.6, n * 0.58, n * 0.55, n - 0.4), fill=INK)
    p.line([(n * 0.5, n * 0.78), (n * 0.5, 0.8)], INK, 1.3)
    p.poly([(n * 0.5, 0.8), (n - 0.6, n * 0.22), (n - 0.6, n * 0.45), (n * 0.5, n * 0.3)], fill=INK)
    return p.done()


def badge_check(n):
    p = Pen(n)
    p.ellipse((0.5, 0.5, n - 0.5, n - 0.5), fill=GREEN)
    p.line([(2.2, n * 0.52), (n * 0.42, n - 2.4), (n - 2.0, 2.6)], (255, 255, 255, 255), 1.5)
    return p.done()


def arrow(p, x0, x1, y, colour, width=1.4, head=2.6):
    d = 1 if x1 > x0 else -1
    p.line([(x0, y), (x1 - d * head * 0.6, y)], colour, width)
    p.poly([(x1, y), (x1 - d * head, y - head * 0.9), (x1 - d * head, y + head * 0.9)], fill=colour)


def sync_image(way):
    img = canvas(16)
    p = Pen(16)
    if way == "v1tov2":
        arrow(p, 5.2, 11.0, 8.0, GREEN)
    elif way == "v2tov1":
        arrow(p, 11.0, 5.2, 8.0, GREEN)
    elif way == "mutual":
        arrow(p, 5.2, 11.0, 5.5, GREEN, 1.2, 2.2)
        arrow(p, 11.0, 5.2, 10.5, GREEN, 1.2, 2.2)
    img = p.done()
    text(img, "1", 0, 4, BLUE_DARK)
    text(img, "2", 11, 4, BLUE_DARK)
    return halo(img, 1, 0.6)


def sync_circle():
    p = Pen(16)
    # two half circles with arrow heads: the tags brought into agreement
    p.d.arc((2 * SS, 2 * SS, 14 * SS, 14 * SS), 200, 340, fill=GREEN, width=int(1.8 * SS))
    p.d.arc((2 * SS, 2 * SS, 14 * SS, 14 * SS), 20, 160, fill=BLUE, width=int(1.8 * SS))
    p.poly([(14.6, 4.2), (13.4, 8.4), (10.2, 5.6)], fill=GREEN)
    p.poly([(1.4, 11.8), (2.6, 7.6), (5.8, 10.4)], fill=BLUE)
    return p.done()


def rows_image(numbers, last_colour=None):
    img = canvas(16)
    p = Pen(16)
    for i in range(3):
        y = 1.5 + i * 5
        p.rect((5.5, y, 15.5, y + 3.4), fill=(238, 238, 236, 255), outline=(136, 138, 133, 255),
               width=0.8)
    img = p.done()
    for i, ch in enumerate(numbers):
        colour = last_colour if (last_colour and i == 2) else BLUE_DARK
        small_text(img, ch, 0, 1 + i * 5, colour)
    return halo(img, 1, 0.6)


def columns_image():
    p = Pen(16)
    p.rect((0.5, 1.5, 15.5, 14.5), fill=(255, 255, 255, 255), outline=(85, 87, 83, 255), width=1)
    p.rect((0.5, 1.5, 15.5, 5), fill=(114, 159, 207, 255), outline=(85, 87, 83, 255), width=1)
    for x in (5.5, 10.5):
        p.line([(x, 1.5), (x, 14.5)], (85, 87, 83, 255), 1)
    for y in (8.5, 11.5):
        p.line([(0.5, y), (15.5, y)], (186, 189, 182, 255), 0.8)
    return p.done()


def delete_row_image():
    p = Pen(16)
    for i in range(3):
        y = 1.5 + i * 5
        fill = (252, 175, 62, 255) if i == 1 else (238, 238, 236, 255)
        p.rect((0.5, y, 15.5, y + 3.4), fill=fill, outline=(136, 138, 133, 255), width=0.8)
    return with_badge(p.done(), badge_cross(8))


def close_image(active):
    # the cross sits inside the 15x15 square the dock art highlights
    colour = (46, 52, 54, 255) if active else (136, 138, 133, 255)
    p = Pen(16)
    p.line([(4.5, 4.5), (10.5, 10.5)], colour, 1.8)
    p.line([(10.5, 4.5), (4.5, 10.5)], colour, 1.8)
    # the dark cross keeps a faint rim, so it shows on a dark caption too
    return halo(p.done(), 1, 0.5) if active else p.done()


def star_image(filled):
    p = Pen(11, 16)
    cx, cy, r_out, r_in = 5.5, 8.4, 5.3, 2.2
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    if filled:
        p.poly(pts, fill=(252, 200, 20, 255), outline=(196, 130, 0, 255), width=0.9)
    else:
        p.poly(pts, fill=(236, 236, 236, 255), outline=(150, 150, 150, 255), width=0.9)
    return p.done()


def tick_mark():
    """The batch editor's "leave the field alone" button: a green tick."""
    p = Pen(16)
    p.line([(3.0, 8.6), (6.6, 12.2), (13.0, 4.0)], (46, 132, 24, 255), 2.4)
    return halo(p.done(), 1, 0.4)


def cross_mark():
    """The batch editor's "write the field" button: a red cross."""
    p = Pen(16)
    p.line([(4.0, 4.0), (12.0, 12.0)], (204, 0, 0, 255), 2.4)
    p.line([(12.0, 4.0), (4.0, 12.0)], (204, 0, 0, 255), 2.4)
    return halo(p.done(), 1, 0.4)


def mark_image(size):
    """The program's mark: a blue square with a note and a tag."""
    p = Pen(size)
    u = size / 16.0
    p.rect((0.5 * u, 0.5 * u, 15.5 * u, 15.5 * u), fill=BLUE, outline=BLUE_DARK, width=max(1, u),
           radius=3 * u)
    white = (255, 255, 255, 255)
    p.ellipse((3 * u, 9.2 * u, 7.6 * u, 13 * u), fill=white)
    p.line([(7.1 * u, 11 * u), (7.1 * u, 3 * u)], white, 1.4 * u)
    p.poly([(7.1 * u, 3 * u), (11.5 * u, 4.6 * u), (11.5 * u, 6.8 * u), (7.1 * u, 5.4 * u)], fill=white)
    img = p.done()
    if size < 32:
        return img  # a tag would crowd the note at 16 pixels
    tag = tag_shape(int(size * 0.5))
    return over(img, halo(tag), (size - tag.size[0], size - tag.size[1] - max(0, int(size * 0.04))))


def playlist_image():
    img = tango("mimetypes/text-x-generic", 16)
    return with_badge(img, badge_note(9))


def throbber_frames():
    frames = []
    n = 8
    for k in range(n):
        p = Pen(32)
        for i in range(n):
            a = 2 * math.pi * i / n - math.pi / 2
            x, y = 16 + 11 * math.cos(a), 16 + 11 * math.sin(a)
            age = (k - i) % n
            shade = 60 + age * 24
            r = 3.2 - age * 0.2
            p.ellipse((x - r, y - r, x + r, y + r), fill=(shade, shade + 10, min(255, shade + 60), 255))
        frames.append(p.done())
    return frames


# ---------------------------------------------------------------- the table

def from_tango(name, path, size):
    save(name, tango(path, size), "Tango %dx%d/%s.png" % (size, size, path), TANGO_LICENCE)


def own(name, img, how, base=None):
    if base:
        files = " and ".join(b + ".png" for b in base.split(" and "))
        save(name, img, "%s, on Tango %s" % (how, files),
             "the project's own drawing over a public-domain Tango image")
    else:
        save(name, img, how, OWN_LICENCE)


def save(name, img, source, licence):
    img.save(os.path.join(OUT, name), optimize=True)
    provenance[name] = (source, licence)


def main():
    os.makedirs(OUT, exist_ok=True)
    for f in os.listdir(OUT):
        if f.endswith(".png") or f.endswith(".gif"):
            os.remove(os.path.join(OUT, f))

    # Common meanings, straight from Tango.
    for name, path, size in [
        ("open16.png", "actions/document-open", 16),
        ("save16.png", "actions/document-save", 16),
        ("save24.png", "actions/document-save", 24),
        ("play16.png", "actions/media-playback-start", 16),
        ("play24.png", "actions/media-playback-start", 24),
        ("refresh16.png", "actions/view-refresh", 16),
        ("refresh24.png", "actions/view-refresh", 24),
        ("undo16.png", "actions/edit-undo", 16),
        ("undo24.png", "actions/edit-undo", 24),
        ("redo16.png", "actions/edit-redo", 16),
        ("redo24.png", "actions/edit-redo", 24),
        ("cut16.png", "actions/edit-cut", 16),
        ("cut24.png", "actions/edit-cut", 24),
        ("copy16.png", "actions/edit-copy", 16),
        ("copy24.png", "actions/edit-copy", 24),
        ("paste16.png", "actions/edit-paste", 16),
        ("paste24.png", "actions/edit-paste", 24),
        ("delete16.png", "actions/edit-delete", 16),
        ("find16.png", "actions/edit-find", 16),
        ("replace16.png", "actions/edit-find-replace", 16),
        ("help_16.png", "apps/help-browser", 16),
        ("moveup_16.png", "actions/go-up", 16),
        ("moveup_24.png", "actions/go-up", 24),
        ("movedown_16.png", "actions/go-down", 16),
        ("movedown_24.png", "actions/go-down", 24),
        ("folder_16.png", "places/folder", 16),
        ("folderopen_16.png", "status/folder-open", 16),
        ("computer_16.png", "devices/computer", 16),
        ("harddrive_16.png", "devices/drive-harddisk", 16),
        ("cdrom_16.png", "devices/drive-optical", 16),
        ("floppy_16.png", "devices/media-floppy", 16),
        ("removable_16.png", "devices/drive-removable-media", 16),
        ("normalfile_16.png", "mimetypes/text-x-generic", 16),
        ("exefile_16.png", "mimetypes/application-x-executable", 16),
        ("go_16.png", "actions/go-jump", 16),
        ("web_16.png", "categories/applications-internet", 16),
        ("editor_16.png", "apps/accessories-text-editor", 16),
        ("processor_16.png", "categories/preferences-system", 16),
        ("processor_24.png", "categories/preferences-system", 24),
        ("dirtree_16.png", "apps/system-file-manager", 16),
        ("folders_24.png", "apps/system-file-manager", 24),
        ("text_align_left_16.png", "actions/format-justify-left", 16),
        ("text_align_center_16.png", "actions/format-justify-center", 16),
        ("cover_16.png", "mimetypes/image-x-generic", 16),
        ("art_16.png", "mimetypes/image-x-generic", 16),
        ("disk_16.png", "devices/media-floppy", 16),
    ]:
        from_tango(name, path, size)

    # Tango images with a badge of ours.
    for size in (16, 24):
        sfx = "%d.png" % size
        badge = tag_shape(9 if size == 16 else 13)
        for op, path in (("copy", "edit-copy"), ("cut", "edit-cut"), ("paste", "edit-paste")):
            own(op + "tag" + sfx, with_badge(tango("actions/" + path, size), badge),
                "tag badge", "%dx%d/actions/%s" % (size, size, path))
        own("saveall" + sfx, stacked(tango("actions/document-save", size)), "two copies",
            "%dx%d/actions/document-save" % (size, size))

    art = tango("mimetypes/image-x-generic", 16)
    art_src = "16x16/mimetypes/image-x-generic"
    badges = {
        "add": badge_plus, "delete": badge_cross, "edit": badge_pencil, "embed": badge_arrow_in,
        "link": badge_link, "save": badge_disk,
    }
    for what, make in badges.items():
        own("art_%s_16.png" % what, with_badge(art, make(9)), what + " badge", art_src)
        if what != "edit":
            own("art_%s_all_16.png" % what, with_badge(stacked(art), make(9)),
                "two copies and " + what + " badge", art_src)

    page = tango("mimetypes/text-x-generic", 16)
    page_src = "16x16/mimetypes/text-x-generic"
    lyrics = with_badge(page, badge_note(9), "tr")
    own("lyrics_16.png", lyrics, "note badge", page_src)
    own("lyrics_add_16.png", with_badge(lyrics, badge_plus(9)), "note and add badges", page_src)
    own("lyrics_delete_16.png", with_badge(lyrics, badge_cross(9)), "note and delete badges", page_src)
    own("lyrics_delete_all_16.png", with_badge(stacked(lyrics), badge_cross(9)),
        "two copies, note and delete badges", page_src)
    own("lyrics_save_16.png", with_badge(lyrics, badge_disk(9)), "note and save badges", page_src)
    own("lyrics_save_all_16.png", with_badge(stacked(lyrics), badge_disk(9)),
        "two copies, note and save badges", page_src)

    own("playlist_16.png", playlist_image(), "note badge", page_src)
    own("playlist_default_16.png", with_badge(playlist_image(), badge_check(8), "tr"),
        "note and check badges", page_src)
    own("refreshfiles_16.png", with_badge(page, scaled(tango("actions/view-refresh", 16), 10)),
        "refresh badge", page_src + " and 16x16/actions/view-refresh")
    own("refreshtree_16.png", with_badge(tango("places/folder", 16),
                                         scaled(tango("actions/view-refresh", 16), 10)),
        "refresh badge", "16x16/places/folder and 16x16/actions/view-refresh")
    own("go_url_16.png", with_badge(tango("categories/applications-internet", 16),
                                    scaled(tango("actions/go-jump", 16), 10)),
        "arrow badge", "16x16/categories/applications-internet and 16x16/actions/go-jump")
    own("filenamebytag_16.png", with_badge(page, tag_shape(10), "br"), "tag badge", page_src)

    # Drawn entirely here.
    own("tag_16.png", tag_shape(16), "tag")
    own("tagbyfilename_16.png", with_badge(tag_shape(16), scaled(page, 9), "br"),
        "tag with a page badge", page_src)
    own("viewcurrenttag_16.png", tag_shape(16, "*"), "tag marked *")
    own("viewcommontag_16.png", over(over(canvas(16), tag_shape(12), (4, 0)), halo(tag_shape(12), 1, 0.8), (0, 4)),
        "two tags, one over the other")
    own("viewid3v1tag_16.png", tag_shape(16, "1"), "tag marked 1")
    own("viewid3v2tag_16.png", tag_shape(16, "2"), "tag marked 2")
    own("deletetag16.png", with_badge(tag_shape(16), badge_cross(8)), "tag with delete badge")
    own("deletetagv116.png", with_badge(tag_shape(16, "1"), badge_cross(8)), "tag 1 with delete badge")
    own("deletetagv216.png", with_badge(tag_shape(16, "2"), badge_cross(8)), "tag 2 with delete badge")
    own("sync16.png", sync_circle(), "two turning arrows")
    own("sync_v1tov2_16.png", sync_image("v1tov2"), "1 to 2")
    own("sync_v2tov1_16.png", sync_image("v2tov1"), "2 to 1")
    own("sync_mutual_16.png", sync_image("mutual"), "1 and 2 both ways")
    own("rownum16.png", rows_image("123"), "numbered rows")
    own("relnum16.png", rows_image("121", RED), "rows numbered again from 1")
    own("columns16.png", columns_image(), "table with columns")
    own("deleterow_16.png", delete_row_image(), "rows with delete badge")
    own("close_16.png", close_image(True), "cross (hovered)")
    own("closeinactive_16.png", close_image(False), "cross (grey)")
    own("rating_16.png", star_image(True), "gold star, 11x16")
    own("ratingblank_16.png", star_image(False), "empty star, 11x16")
    own("tick_16.png", tick_mark(), "green tick (field left alone)")
    own("cross_16.png", cross_mark(), "red cross (field written)")
    for size in (16, 32, 48):
        own("lvx_%d.png" % size, mark_image(size), "program mark")

    frames = throbber_frames()
    gif = os.path.join(OUT, "throbber_32.gif")
    frames[0].save(gif, save_all=True, append_images=frames[1:], duration=90, loop=0, disposal=2,
                   transparency=0, optimize=False)
    provenance["throbber_32.gif"] = ("eight turning dots", OWN_LICENCE)

    with open(os.path.join(OUT, "PROVENANCE.md"), "w") as f:
        f.write("# Where the images come from\n\n")
        f.write("Written by `scripts/make_images.py`; do not edit by hand.\n\n")
        f.write("| image | source | licence |\n|---|---|---|\n")
        for name in sorted(provenance):
            src, lic = provenance[name]
            f.write("| %s | %s | %s |\n" % (name, src, lic))
    print("%d images written to %s" % (len(provenance), OUT))


if __name__ == "__main__":
    sys.exit(main())

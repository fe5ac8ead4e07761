#!/usr/bin/env python3
"""Draws the skins, icons and cursor of the setup program's controls.

Usage: draw_art.py OUTDIR

Every picture is drawn pixel by pixel on a grid, without anti-aliasing, so that the
transparent colour magenta (255, 0, 255) never blends into a fringe. Writes 24-bit BMP
files and the hand cursor HAND.cur into OUTDIR.
"""
import os
import struct
import sys

MAGENTA = (255, 0, 255)
FACE = (0xEE, 0xEE, 0xEE)          # &HEEEEEE: the light grey of buttons and the bar's track
OUTLINE = (0x9A, 0x9A, 0x9A)       # the darker grey rounded outline
CHECK_BACK = (0xF0, 0xEF, 0xF1)    # &HF1EFF0 (&H00BBGGRR), the check box's background
CHECK_FACE = (0xFB, 0xFB, 0xFD)
CHECK_BLUE = (0x85, 0xAB, 0xE4)    # light blue outline (&HE4AB85)
GREEN = (0x2E, 0xB8, 0x2E)         # the bar's block and the tick
DARK_GREEN = (0x1E, 0x8C, 0x1E)
BLUE = (0x1F, 0x5F, 0xC8)
RED = (0xD0, 0x20, 0x20)
YELLOW = (0xF2, 0xC8, 0x3C)
DARK_YELLOW = (0xB8, 0x8A, 0x18)
DARK_GREY = (0x50, 0x50, 0x50)
COMBO_FACE = (0xCF, 0xCF, 0xCF)    # &HCFCFCF, the box's text background


class Canvas:
    def __init__(self, w, h, fill=MAGENTA):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):
        """Fills the inclusive rectangle."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            for k in range(width):
                self.set(x0, y0 + k, c)
            if (x0, y0) == (x1, y1):
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, pts, c):
        """Fills the pixels whose centres lie inside the polygon."""
        for y in range(self.h):
            for x in range(self.w):
                if inside(x + 0.5, y + 0.5, pts):
                    self.set(x, y, c)

    def save(self, path):
        row_bytes = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in reversed(range(self.h)):
            row = bytearray()
            for (r, g, b) in self.px[y]:
                row += bytes((b, g, r))
            row += b"\0" * (row_bytes - len(row))
            data += row
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


def inside(x, y, pts):
    result = False
    j = len(pts) - 1
    for i in range(len(pts)):
        (xi, yi), (xj, yj) = pts[i], pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def grey_twin(c):
    """The disabled version of an icon: each colour's luminance, lightened."""
    out = Canvas(c.w, c.h)
    for y in range(c.h):
        for x in range(c.w):
            p = c.get(x, y)
            if p != MAGENTA:
                lum = (p[0] * 30 + p[1] * 59 + p[2] * 11) // 100
                g = min(0xD8, 0x70 + lum // 2)
                out.set(x, y, (g, g, g))
    return out


# ---- skins

def rounded_strip(w, h, radius_side):
    """A cap of a rounded strip: outline on top, bottom and the rounded side."""
    c = Canvas(w, h)
    c.rect(0, 0, w - 1, h - 1, FACE)
    c.rect(0, 0, w - 1, 0, OUTLINE)
    c.rect(0, h - 1, w - 1, h - 1, OUTLINE)
    edge = 0 if radius_side == "left" else w - 1
    step = 1 if radius_side == "left" else -1
    # corners cut by 3, 2, 1 pixels: a rounded end without blending
    for i, cut in enumerate((3, 1, 1)):
        for k in range(cut):
            c.set(edge + step * k, i, MAGENTA)
            c.set(edge + step * k, h - 1 - i, MAGENTA)
        c.set(edge + step * cut, i, OUTLINE)
        c.set(edge + step * cut, h - 1 - i, OUTLINE)
    for y in range(3, h - 3):
        c.set(edge, y, OUTLINE)
    c.set(edge + step * 1, 2, OUTLINE)
    c.set(edge + step * 1, h - 3, OUTLINE)
    return c


def middle_strip(h):
    c = Canvas(1, h, FACE)
    c.set(0, 0, OUTLINE)
    c.set(0, h - 1, OUTLINE)
    return c


def combo_arrow():
    c = rounded_strip(17, 17, "right")
    c.set(0, 0, OUTLINE)
    c.set(0, 16, OUTLINE)
    c.polygon([(4, 6), (13, 6), (8.5, 11.5)], DARK_GREY)
    return c


def combo_left():
    c = rounded_strip(5, 17, "left")
    for y in range(3, 14):
        c.set(3, y, COMBO_FACE)
        c.set(4, y, COMBO_FACE)
    return c


def bar_block():
    c = Canvas(10, 6, GREEN)
    for x, y in ((0, 0), (9, 0), (0, 5), (9, 5)):
        c.set(x, y, MAGENTA)
    c.rect(1, 0, 8, 0, (0x6C, 0xD8, 0x6C))
    c.rect(1, 5, 8, 5, DARK_GREEN)
    return c


def check_box(ticked):
    c = Canvas(13, 13, CHECK_BACK)
    c.rect(0, 2, 10, 12, CHECK_BLUE)
    c.rect(1, 3, 9, 11, CHECK_FACE)
    if ticked:
        # the tick reaches beyond the box's upper right corner
        c.line(2, 7, 4, 9, GREEN, 2)
        c.line(4, 9, 11, 0, GREEN, 2)
        c.line(5, 9, 12, 0, DARK_GREEN, 1)
    return c


# ---- icons (18 x 18)

def icon_folder():
    c = Canvas(18, 18)
    c.polygon([(1, 4), (7, 4), (8, 6), (16, 6), (16, 15), (1, 15)], DARK_YELLOW)
    c.polygon([(2, 7), (17, 7), (16, 15), (1, 15)], YELLOW)
    return c


def icon_chevron(pointing_right):
    c = Canvas(18, 18)
    pts = [(5, 2), (9, 2), (15, 9), (9, 16), (5, 16), (11, 9)]
    if not pointing_right:
        pts = [(18 - x, y) for (x, y) in pts]
    c.polygon(pts, BLUE)
    return c


def icon_cross():
    c = Canvas(18, 18)
    c.polygon([(2, 4), (4, 2), (9, 7), (14, 2), (16, 4), (11, 9), (16, 14), (14, 16), (9, 11),
               (4, 16), (2, 14), (7, 9)], RED)
    return c


def icon_tick():
    c = Canvas(18, 18)
    c.polygon([(1, 9), (4, 6), (7, 9), (14, 2), (17, 5), (7, 15)], GREEN)
    return c


# ---- tree pictures (16 x 16)

def tree_drive(kind):
    c = Canvas(16, 16)
    if kind == "floppy":
        c.rect(2, 1, 13, 14, BLUE)
        c.rect(4, 1, 11, 5, FACE)
        c.rect(4, 9, 11, 14, (0xFF, 0xFF, 0xFF))
    elif kind == "disk":
        c.rect(1, 5, 14, 11, DARK_GREY)
        c.rect(2, 6, 13, 10, (0xC0, 0xC0, 0xC0))
        c.rect(10, 8, 12, 9, GREEN)
    else:
        c.polygon([(8 + 7 * dx, 8 + 7 * dy) for dx, dy in
                   ((1, 0), (0.7, 0.7), (0, 1), (-0.7, 0.7), (-1, 0), (-0.7, -0.7), (0, -1), (0.7, -0.7))],
                  (0xC8, 0xC8, 0xD8))
        c.rect(7, 7, 8, 8, MAGENTA)
    return c


def tree_folder(opened):
    c = Canvas(16, 16)
    c.polygon([(1, 3), (6, 3), (7, 5), (14, 5), (14, 14), (1, 14)], DARK_YELLOW)
    if opened:
        c.polygon([(3, 8), (16, 8), (14, 14), (1, 14)], YELLOW)
    else:
        c.polygon([(1, 6), (14, 6), (14, 14), (1, 14)], YELLOW)
    return c


# ---- the hand cursor: 32 x 32, monochrome, hot spot at the top-left pixel (the fingertip)

HAND = """
XXX
X.X
X.X
X.X
X.X
X.XXX
X.X.XXX
X.X.X.XXX
X.X.X.X.XX
X.X.X.X..X
X.......XX
X........X
X........X
X........X
XX.......X
.X.......X
.X......X
.XX.....X
..X.....X
..XXXXXXX
"""


def write_cursor(path):
    rows = HAND.strip("\n").split("\n")
    xor, mask = [], []
    for y in range(32):
        line = rows[y] if y < len(rows) else ""
        xbits = mbits = 0
        for x in range(32):
            ch = line[x] if x < len(line) else " "
            opaque = ch in "X."
            white = ch == "."
            xbits = (xbits << 1) | (1 if white else 0)
            mbits = (mbits << 1) | (0 if opaque else 1)
        xor.append(xbits)
        mask.append(mbits)
    # bottom-up rows, XOR image then AND mask, 1 bit per pixel
    body = b"".join(struct.pack(">I", r) for r in reversed(xor)) + \
        b"".join(struct.pack(">I", r) for r in reversed(mask))
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(body), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + body
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 0, 0, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


def pictures():
    left = rounded_strip(8, 27, "left")
    right = rounded_strip(9, 27, "right")
    out = {
        "BOTON_LEFT": left, "BOTON_MIDDLE": middle_strip(27), "BOTON_RIGHT": right,
        "COMBO_ARROW": combo_arrow(), "COMBO_LEFT": combo_left(),
        "BARRA_LEFT": rounded_strip(6, 14, "left"), "BARRA_CENTER": middle_strip(14),
        "BARRA_RIGHT": rounded_strip(6, 14, "right"), "BARRA_BLOCK": bar_block(),
        "CHECK_ON": check_box(True), "CHECK_OFF": check_box(False),
        "TREE_FLOPPY": tree_drive("floppy"), "TREE_DISK": tree_drive("disk"),
        "TREE_CD": tree_drive("cd"), "TREE_FOLDER": tree_folder(False), "TREE_FOLDER_OPEN": tree_folder(True),
    }
    icons = {"ICON_FOLDER": icon_folder(), "ICON_BACK": icon_chevron(False), "ICON_NEXT": icon_chevron(True),
             "ICON_EXIT": icon_cross(), "ICON_TICK": icon_tick()}
    for name, pic in icons.items():
        out[name] = pic
        out[name + "_OFF"] = grey_twin(pic)
    return out


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for name, pic in pictures().items():
        pic.save(os.path.join(outdir, name + ".bmp"))
    write_cursor(os.path.join(outdir, "HAND.cur"))


if __name__ == "__main__":
    main()

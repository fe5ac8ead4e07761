#!/usr/bin/env python3
"""Draws the skins, icons, flags, window pictures, cursor and program icon of the setup program.

Usage: draw_art.py OUTDIR

Every picture is drawn pixel by pixel on a grid, without anti-aliasing, so that the
transparent colour magenta (255, 0, 255) never blends into a fringe. Writes 24-bit BMP
files, the hand cursor HAND.cur and the program icon PROGRAM.ico into OUTDIR.
"""
import bisect
import colorsys
import itertools
import math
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
WHITE = (0xFF, 0xFF, 0xFF)
TITLE_BLUE = (0x2B, 0x6C, 0xC4)    # the title bands of the windows, under white text
TITLE_LIGHT = (0x5C, 0x98, 0xE2)   # the top of the main window's band, fading into TITLE_BLUE
TITLE_SHADOW = (0x1E, 0x50, 0x98)
WINDOW_EDGE = (0x5E, 0x6C, 0x80)   # the outline of the shaped windows
WINDOW_FACE = (0xF7, 0xF7, 0xF7)   # the main window's body, around the EEEEEE page frames
PANEL_GREY = (0xE4, 0xE5, 0xE7)
BAND_GREY = (0xD6, 0xD8, 0xDC)
PANEL_LINE = (0xA8, 0xAC, 0xB2)
DIALOG_FACE = (0xF3, 0xF4, 0xF6)   # light behind the dialog's dark blue text (0, 78, 152)
NEIGHBOURS = ((1, 0), (-1, 0), (0, 1), (0, -1))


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

    def paint(self, box, colour_at):
        """Sets each pixel of the inclusive box to colour_at(centre x, centre y), unless that is None.
        The box keeps the work to where a shape can be."""
        x0, y0, x1, y1 = box
        for y in range(max(0, math.floor(y0)), min(self.h - 1, math.ceil(y1)) + 1):
            row = self.px[y]
            for x in range(max(0, math.floor(x0)), min(self.w - 1, math.ceil(x1)) + 1):
                c = colour_at(x + 0.5, y + 0.5)
                if c is not None:
                    row[x] = c

    def fill(self, test, box, c, edge=None):
        """Fills the pixels whose centres pass the test. With an edge colour, the pixels with a
        neighbour outside the shape take it: a one-pixel outline that stays inside the shape.
        A fill colour of None draws the outline alone."""
        def colour_at(x, y):
            if not test(x, y):
                return None
            if edge is not None and not all(test(x + dx, y + dy) for dx, dy in NEIGHBOURS):
                return edge
            return c
        self.paint(box, colour_at)

    def polygon(self, pts, c, edge=None):
        """Fills the pixels whose centres lie inside the polygon."""
        xs, ys = [x for x, _ in pts], [y for _, y in pts]
        self.fill(lambda x, y: inside(x, y, pts), (min(xs), min(ys), max(xs), max(ys)), c, edge)

    def disc(self, cx, cy, r, c, edge=None, clip=None):
        """Fills a circle, only inside the clip box when one is given."""
        box = clipped((cx - r, cy - r, cx + r, cy + r), clip)
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, box, c, edge)

    def round_off(self, x0, y0, x1, y1, r, edge):
        """Rounds the corners of the inclusive rectangle x0..x1, y0..y1 to radius r, cutting them
        with magenta, and outlines it. Only the border and the corner squares are visited."""
        def within(x, y):
            nx = min(max(x, x0 + r), x1 + 1 - r)
            ny = min(max(y, y0 + r), y1 + 1 - r)
            return x0 <= x <= x1 + 1 and y0 <= y <= y1 + 1 and (x - nx) ** 2 + (y - ny) ** 2 <= r * r

        def colour_at(x, y):
            if not within(x, y):
                return MAGENTA
            return edge if not all(within(x + dx, y + dy) for dx, dy in NEIGHBOURS) else None

        for (bx0, by0) in ((x0, y0), (x1 - r, y0), (x0, y1 - r), (x1 - r, y1 - r)):
            self.paint((bx0, by0, bx0 + r, by0 + r), colour_at)
        for box in ((x0, y0, x1, y0), (x0, y1, x1, y1), (x0, y0, x0, y1), (x1, y0, x1, y1)):
            self.paint(box, colour_at)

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


def clipped(box, clip):
    if clip is None:
        return box
    return (max(box[0], clip[0]), max(box[1], clip[1]), min(box[2], clip[2]), min(box[3], clip[3]))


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


CROSS = [(2, 4), (4, 2), (9, 7), (14, 2), (16, 4), (11, 9), (16, 14), (14, 16), (9, 11), (4, 16), (2, 14), (7, 9)]
TICK = [(1, 9), (4, 6), (7, 9), (14, 2), (17, 5), (7, 15)]


def scaled(pts, k, centre=(9, 9), shift=(0, 0)):
    """The points moved k times as far from the centre, then shifted."""
    return [(centre[0] + (x - centre[0]) * k + shift[0], centre[1] + (y - centre[1]) * k + shift[1])
            for (x, y) in pts]


def icon_cross():
    c = Canvas(18, 18)
    c.polygon(CROSS, RED)
    return c


def icon_tick():
    c = Canvas(18, 18)
    c.polygon(TICK, GREEN)
    return c


# ---- flags: 16 x 16 pictures, the flag 16 x 11 on rows 2..12, magenta above and below

FLAG_BOX = (0, 2, 15, 12)
FLAG_WHITE = (0xF6, 0xF6, 0xF4)


def bands(c, box, colours, weights=None, across=False):
    """Stripes over the box, top to bottom (left to right when across), each as wide as its
    weight; a pixel takes the stripe its centre falls in, so unequal remainders stay symmetric."""
    x0, y0, x1, y1 = box
    weights = weights or [1] * len(colours)
    length = (x1 - x0 + 1) if across else (y1 - y0 + 1)
    ends = list(itertools.accumulate(w * length / sum(weights) for w in weights))
    c.paint(box, lambda x, y: colours[bisect.bisect(ends, (x - x0) if across else (y - y0))])


def flag(colours, weights=None, across=False):
    c = Canvas(16, 16)
    bands(c, FLAG_BOX, colours, weights, across)
    return c


def flag_en():
    blue, red = (0x0A, 0x2A, 0x78), (0xCC, 0x14, 0x30)
    cx, cy = 8, 7.5                                   # the flag's centre (rows 2..12)
    slope = 11 / 16

    def colour_at(x, y):
        u, v = abs(x - cx), abs(y - cy)
        diagonal = abs(v - u * slope) / math.hypot(1, slope)
        if u <= 1 or v <= 0.5:
            return red
        if u <= 2 or v <= 1.5:
            return FLAG_WHITE
        if diagonal <= 0.55:
            return red
        return FLAG_WHITE if diagonal <= 1.2 else blue
    c = Canvas(16, 16)
    c.paint(FLAG_BOX, colour_at)
    return c


def flag_pt():
    c = flag([(0x06, 0x66, 0x30), (0xD8, 0x22, 0x1A)], weights=[2, 3], across=True)
    c.disc(6.4, 7.5, 3.3, (0xF8, 0xE0, 0x18))
    c.rect(6, 6, 7, 8, FLAG_WHITE)
    c.rect(6, 6, 7, 6, (0xD8, 0x22, 0x1A))
    return c


def flag_mx():
    c = flag([(0x00, 0x6A, 0x44), FLAG_WHITE, (0xC8, 0x10, 0x2A)], across=True)
    c.rect(7, 5, 8, 7, (0x8A, 0x58, 0x2A))           # the eagle
    c.rect(6, 9, 9, 9, (0x3C, 0x8C, 0x3C))           # the branches below it
    c.set(6, 8, (0x3C, 0x8C, 0x3C))
    c.set(9, 8, (0x3C, 0x8C, 0x3C))
    return c


def flag_hr():
    red, blue = (0xE0, 0x10, 0x20), (0x18, 0x1C, 0x94)
    c = flag([red, FLAG_WHITE, blue])
    # the chequered shield, 4 x 5 squares in a red rim that closes in a point at the foot
    c.rect(5, 4, 10, 10, red)
    c.paint((6, 5, 9, 9), lambda x, y: red if (int(x) + int(y)) % 2 == 1 else FLAG_WHITE)
    c.rect(7, 11, 8, 11, red)
    c.set(5, 10, blue)
    c.set(10, 10, blue)
    return c


def flags():
    return {
        "FLAG_EN": flag_en(),
        "FLAG_ES": flag([(0xB0, 0x16, 0x1C), (0xF4, 0xC0, 0x00), (0xB0, 0x16, 0x1C)], weights=[1, 2, 1]),
        "FLAG_PT": flag_pt(),
        "FLAG_IT": flag([(0x00, 0x8A, 0x46), FLAG_WHITE, (0xD0, 0x22, 0x2C)], across=True),
        "FLAG_FR": flag([(0x00, 0x28, 0x98), FLAG_WHITE, (0xEC, 0x28, 0x38)], across=True),
        "FLAG_MX": flag_mx(),
        "FLAG_CA": flag([(0xFA, 0xD8, 0x10), (0xD4, 0x14, 0x1C)] * 4 + [(0xFA, 0xD8, 0x10)]),
        "FLAG_NL": flag([(0xAC, 0x1C, 0x28), FLAG_WHITE, (0x20, 0x44, 0x8C)]),
        "FLAG_HR": flag_hr(),
    }


# ---- the compact disc of the main window and the program icon

CD_RIM = (0x8C, 0x92, 0x9C)
CD_CLEAR = (0xE4, 0xEA, 0xEE)      # the clear plastic ring around the hub
CD_HUB = (0xB4, 0xB9, 0xC0)


def disc_surface(angle, d):
    """The data area's silver with a pastel rainbow sheen: two rainbows around the disc, as light
    breaks on its tracks, brightest towards the upper left and lower right. The hues run from red
    to blue and back, never through purple, so that nothing looks like the magenta cut-out."""
    sheen = 0.5 + 0.5 * math.cos(2 * (angle + math.pi / 4))
    hue = abs((angle / math.tau * 2) % 1.0 * 2 - 1) * 0.66
    value = 0.84 + 0.12 * sheen - (0.03 if int(d) % 7 == 0 else 0.0)
    return tuple(round(v * 255) for v in colorsys.hsv_to_rgb(hue, 0.08 + 0.24 * sheen, value))


def compact_disc(c, cx, cy, radius, hole, clip):
    """A compact disc centred at (cx, cy) with a magenta centre hole, drawn only inside the clip
    box. Rings in a real disc's proportions, each a circle with a one-pixel outline, so that they
    stay whole at icon sizes."""
    def surface(x, y):
        d = math.hypot(x - cx, y - cy)
        return disc_surface(math.atan2(y - cy, x - cx), d) if d <= radius else None
    c.paint(clipped((cx - radius, cy - radius, cx + radius, cy + radius), clip), surface)
    for (r, colour, edge) in ((radius, None, CD_RIM), (radius * 0.34, CD_CLEAR, CD_RIM),
                              (radius * 0.22, CD_HUB, CD_RIM), (hole + 1.5, CD_RIM, None), (hole, MAGENTA, None)):
        c.disc(cx, cy, r, colour, edge, clip)


# ---- window pictures

def frm_main():
    """The wizard's window: a body with a blue title band, a compact disc half out of its right
    edge. The disc's hole is enclosed by the disc and the body's outline, so it becomes a hole
    in the window's region."""
    c = Canvas(466, 299)
    c.rect(0, 0, 350, 298, WINDOW_FACE)
    for y in range(45):
        fade = min(1.0, y / 22)
        c.rect(0, y, 350, y, tuple(round(a + (b - a) * fade) for a, b in zip(TITLE_LIGHT, TITLE_BLUE)))
    c.rect(0, 45, 350, 46, TITLE_SHADOW)
    c.round_off(0, 0, 350, 298, 10, WINDOW_EDGE)
    compact_disc(c, 350.5, 154, 116, 15, (351, 38, 465, 269))
    return c


def frm_folders():
    """The folder chooser: a white panel for the tree and a band for the two buttons."""
    c = Canvas(299, 300, PANEL_GREY)
    c.rect(14, 14, 284, 251, PANEL_LINE)
    c.rect(15, 15, 283, 250, WHITE)
    c.rect(0, 254, 298, 254, PANEL_LINE)
    c.rect(0, 255, 298, 299, BAND_GREY)
    c.round_off(0, 0, 298, 299, 8, WINDOW_EDGE)
    return c


def frm_dialog():
    """The yes/no question: a light panel under a thin title band."""
    c = Canvas(299, 107, DIALOG_FACE)
    c.rect(0, 0, 298, 5, TITLE_BLUE)
    c.round_off(0, 0, 298, 106, 8, WINDOW_EDGE)
    return c


# ---- the update picture (46 x 49) and the program icon

OCEAN_LIGHT = (0x8C, 0xC4, 0xF4)
OCEAN_DARK = (0x1C, 0x58, 0xB0)
LAND = (0x6E, 0xB8, 0x4A)
GLOBE_EDGE = (0x14, 0x3C, 0x7C)
CONTINENTS = [
    [(9, 9), (17, 6), (22, 9), (20, 15), (16, 17), (17, 23), (13, 25), (10, 19), (6, 16)],
    [(17, 26), (23, 25), (25, 30), (22, 37), (19, 35)],
    [(27, 6), (34, 7), (38, 12), (33, 14), (29, 12)],
]


def globe(c, cx, cy, r):
    """An ocean shaded in four steps from the light at its upper left, with green land."""
    def ocean(x, y):
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return None
        step = min(3, int(math.hypot(x - (cx - r / 2), y - (cy - r / 2)) / (r * 0.45)))
        return tuple(round(a + (b - a) * step / 3) for a, b in zip(OCEAN_LIGHT, OCEAN_DARK))
    c.paint((cx - r, cy - r, cx + r, cy + r), ocean)
    for land in CONTINENTS:
        c.polygon(scaled(land, r / 19, centre=(22, 21), shift=(cx - 22, cy - 21)), LAND)
    c.disc(cx, cy, r, None, GLOBE_EDGE)


def down_arrow(c, x0, x1, top, head_y, tip_y, spread):
    """A green arrow pointing down: a shaft from x0 to x1, a head spreading beyond it."""
    head = [(x0 - spread, head_y), (x1 + spread, head_y), ((x0 + x1) / 2, tip_y)]
    c.fill(lambda x, y: (x0 <= x <= x1 and top <= y <= head_y) or inside(x, y, head),
           (x0 - spread, top, x1 + spread, tip_y), GREEN, DARK_GREEN)


def update_picture():
    c = Canvas(46, 49)
    globe(c, 21, 21, 19.5)
    down_arrow(c, 27, 37, 22, 35, 48.5, 6)
    return c


def program_picture(size):
    """The program icon at one size: a compact disc with the green arrow of installing."""
    c = Canvas(size, size)
    s = size / 48
    compact_disc(c, 21 * s, 21 * s, 20.5 * s, 2.8 * s, (0, 0, size - 1, size - 1))
    down_arrow(c, 31 * s, 41 * s, 20 * s, 34 * s, 47.5 * s, 6 * s)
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


def pack_bits(w, h, bit):
    """A 1-bit image as icons and cursors hold it: bottom-up rows, most significant bit first,
    each row padded to 32 bits."""
    stride = (w + 31) // 32 * 4
    out = bytearray()
    for y in reversed(range(h)):
        value = 0
        for x in range(w):
            value = (value << 1) | (1 if bit(x, y) else 0)
        out += (value << (stride * 8 - w)).to_bytes(stride, "big")
    return bytes(out)


def write_icon_file(path, kind, images):
    """An icon (kind 1) or cursor (kind 2) file: a directory of entries, then the images.
    Each image is (width, height, field_a, field_b, data): planes and bit count for an icon,
    the hot spot for a cursor."""
    header = struct.pack("<HHH", 0, kind, len(images))
    offset = len(header) + 16 * len(images)
    entries, bodies = b"", b""
    for (w, h, field_a, field_b, data) in images:
        entries += struct.pack("<BBBBHHII", w, h, 0, 0, field_a, field_b, len(data), offset)
        bodies += data
        offset += len(data)
    with open(path, "wb") as f:
        f.write(header + entries + bodies)


def write_cursor(path):
    rows = HAND.strip("\n").split("\n")

    def mark(x, y):
        line = rows[y] if y < len(rows) else ""
        return line[x] if x < len(line) else " "
    # XOR image then AND mask, 1 bit per pixel: "." is white, "X" black, the rest transparent
    body = pack_bits(32, 32, lambda x, y: mark(x, y) == ".") + \
        pack_bits(32, 32, lambda x, y: mark(x, y) not in "X.")
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(body), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    write_icon_file(path, 2, [(32, 32, 0, 0, info + palette + body)])


def icon_image(c):
    """One image of an icon file: 32-bit BGRA, magenta fully transparent, and the AND mask
    that older systems draw with."""
    transparent = [[p == MAGENTA for p in row] for row in c.px]
    pixels = bytearray()
    for y in reversed(range(c.h)):
        for x, (r, g, b) in enumerate(c.px[y]):
            pixels += bytes((0, 0, 0, 0)) if transparent[y][x] else bytes((b, g, r, 255))
    mask = pack_bits(c.w, c.h, lambda x, y: transparent[y][x])
    info = struct.pack("<IiiHHIIiiII", 40, c.w, 2 * c.h, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return info + bytes(pixels) + mask


def write_program_icon(path):
    write_icon_file(path, 1, [(size, size, 1, 32, icon_image(program_picture(size))) for size in (16, 32, 48)])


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
    out.update(flags())
    out.update({"FRMMAIN": frm_main(), "FRMFOLDERS": frm_folders(), "FRMDIALOG": frm_dialog(),
                "UPDATE": update_picture()})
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
    write_program_icon(os.path.join(outdir, "PROGRAM.ico"))


if __name__ == "__main__":
    main()

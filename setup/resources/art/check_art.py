#!/usr/bin/env python3
"""Reads the drawn artwork back and checks what a look at the pictures cannot tell: exact sizes,
exact magenta where the windows and icons are cut out and nowhere else, the main window's disc
and its enclosed hole, the flags' frames, the disabled icons, the program icon's images.

Usage: check_art.py ARTDIR   (prints each problem; exit status 1 when there is any)
"""
import os
import pathlib
import struct
import sys

MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)

FLAGS = ["FLAG_EN", "FLAG_ES", "FLAG_PT", "FLAG_IT", "FLAG_FR", "FLAG_MX", "FLAG_CA", "FLAG_NL", "FLAG_HR"]
ICONS = ["ICON_BACK", "ICON_NEXT", "ICON_EXIT", "ICON_FOLDER", "ICON_TICK"]
SIZES = {"FRMMAIN": (466, 299), "FRMFOLDERS": (299, 300), "FRMDIALOG": (299, 107), "UPDATE": (46, 49),
         **{name: (16, 16) for name in FLAGS},
         **{name + off: (18, 18) for name in ICONS for off in ("", "_OFF")}}

# The main window: its body, the disc half out of the body's right edge, the areas labels and
# buttons are drawn on.
BODY = (0, 0, 350, 298)
DISC_COLUMNS = range(351, 466)
DISC_ROWS = (38, 269)
DISC_CENTRE_X, DISC_RADIUS = 350.5, 116
HOLE_START = (352, 153)
HOLE_PIXELS = (250, 450)          # the right half of a circle of radius 15 holds about 353
TITLE_AREA = (12, 24, 338, 41)
LOWER_AREA = (8, 241, 344, 290)   # hint line and buttons
CORNER = 12                       # the rounded corners' cut-outs stay within this square
TREE_AREA = (19, 19, 279, 246)
DIALOG_TEXT = (16, 16, 281, 65)


class Picture:
    def __init__(self, name, w, h, rows):
        self.name, self.w, self.h, self.rows = name, w, h, rows

    def at(self, x, y):
        return self.rows[y][x]

    def where(self, x, y):
        return f"{self.name} ({x}, {y})"


def read_bmp(path, name):
    """A 24-bit uncompressed BMP as rows of (r, g, b), top row first."""
    data = pathlib.Path(path).read_bytes()
    if len(data) < 54 or data[:2] != b"BM":
        raise ValueError(f"{name}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0 or w <= 0 or h == 0:
        raise ValueError(f"{name}: {w} x {h}, {bits} bits, compression {compression}: not a 24-bit BMP")
    stride = (w * 3 + 3) & ~3
    if len(data) < offset + stride * abs(h):
        raise ValueError(f"{name}: pixel data cut short")
    rows = []
    for i in range(abs(h)):
        row = data[offset + stride * i:offset + stride * i + w * 3]
        rows.append(list(zip(row[2::3], row[1::3], row[0::3])))
    if h > 0:
        rows.reverse()
    return Picture(name, w, abs(h), rows)


def luminance(p):
    return (p[0] * 30 + p[1] * 59 + p[2] * 11) // 100


def pixels_in(box):
    x0, y0, x1, y1 = box
    return ((x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1))


def first(pic, box, bad):
    """The first pixel of the box for which bad(colour) holds, or None."""
    x0, y0, x1, y1 = box
    for y in range(y0, y1 + 1):
        row = pic.rows[y]
        for x in range(x0, x1 + 1):
            if bad(row[x]):
                return (x, y)
    return None


def first_other(pic, box, colour):
    """The first pixel of the box that is not of the colour, or None; whole rows at a time."""
    x0, y0, x1, y1 = box
    for y in range(y0, y1 + 1):
        part = pic.rows[y][x0:x1 + 1]
        if part.count(colour) != len(part):
            return (x0 + next(i for i, p in enumerate(part) if p != colour), y)
    return None


def component(pic, start):
    """The magenta pixels connected to start, diagonals included: a gap of one corner is a leak."""
    steps = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if (dx, dy) != (0, 0)]
    seen, frontier = {start}, [start]
    while frontier:
        x, y = frontier.pop()
        for dx, dy in steps:
            n = (x + dx, y + dy)
            if n not in seen and 0 <= n[0] < pic.w and 0 <= n[1] < pic.h and pic.at(*n) == MAGENTA:
                seen.add(n)
                frontier.append(n)
    return seen


# ---- checks of one kind of picture; each returns a list of problems

def no_fringes(pic):
    """Nearly magenta is a blend of the cut-out colour into a fringe."""
    colours = {p for row in pic.rows for p in row}
    fringe = [p for p in colours if p != MAGENTA and p[0] > 200 and p[2] > 200 and p[1] < 60]
    if fringe:
        x, y = first(pic, (0, 0, pic.w - 1, pic.h - 1), lambda p: p in fringe)
        return [f"{pic.where(x, y)}: {pic.at(x, y)} is nearly magenta, a blend with the cut-out colour"]
    return []


def rounded_shape(pic, box):
    """Magenta at the box's four corners, nowhere else inside it but near them."""
    x0, y0, x1, y1 = box
    problems = [f"{pic.where(x, y)}: the rounded corner is not cut with magenta"
                for (x, y) in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)) if pic.at(x, y) != MAGENTA]
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    if pic.at(cx, cy) == MAGENTA:
        problems.append(f"{pic.where(cx, cy)}: the centre is magenta")
    for y in range(y0, y1 + 1):
        if MAGENTA not in pic.rows[y][x0:x1 + 1]:
            continue
        for x in range(x0, x1 + 1):
            near_corner = min(x - x0, x1 - x) < CORNER and min(y - y0, y1 - y) < CORNER
            if pic.at(x, y) == MAGENTA and not near_corner:
                return problems + [f"{pic.where(x, y)}: magenta inside the window body, away from its corners"]
    return problems


def plain(pic, box, what, fits):
    """The box holds one colour, and fits(colour) says it suits what is drawn on it."""
    colour = pic.at(box[0], box[1])
    odd = first_other(pic, box, colour)
    if odd:
        return [f"{pic.where(*odd)}: {pic.at(*odd)} in the {what}, which must be plain {colour}"]
    return [] if fits(colour) else [f"{pic.where(box[0], box[1])}: {colour} does not suit the {what}"]


def enclosed_hole(pic):
    """The magenta pixels of the disc's centre hole, or None when there is no hole or it leaks
    to the picture's border: then the pixel where it does."""
    if pic.at(*HOLE_START) != MAGENTA:
        return None, None
    hole = component(pic, HOLE_START)
    leak = next(((x, y) for (x, y) in hole if x in (0, pic.w - 1) or y in (0, pic.h - 1)), None)
    return (None, leak) if leak else (hole, None)


def disc_columns(pic, hole):
    """Right of the body, each column holds the chord of a circle of the disc's radius (the hole
    counted in), without magenta, and magenta above and below it."""
    middle = (DISC_ROWS[0] + DISC_ROWS[1] + 1) / 2
    for x in DISC_COLUMNS:
        solid = {y for y in range(pic.h) if pic.at(x, y) != MAGENTA or (x, y) in hole}
        half = (DISC_RADIUS ** 2 - (x + 0.5 - DISC_CENTRE_X) ** 2) ** 0.5
        top, bottom = round(middle - half), round(middle + half) - 1
        stray = next((y for y in sorted(solid) if y < top - 1 or y > bottom + 1), None)
        if stray is not None:
            return [f"{pic.where(x, stray)}: not magenta, outside the disc (rows {top}..{bottom} here)"]
        gap = next((y for y in range(top + 1, bottom) if y not in solid), None)
        if gap is not None:
            return [f"{pic.where(x, gap)}: magenta inside the disc, outside its centre hole"]
    rows = [y for x in DISC_COLUMNS for y in range(pic.h) if pic.at(x, y) != MAGENTA]
    if (min(rows), max(rows)) != DISC_ROWS:
        return [f"{pic.name}: the disc spans rows {min(rows)}..{max(rows)}, not {DISC_ROWS[0]}..{DISC_ROWS[1]}"]
    if all(pic.at(465, y) == MAGENTA for y in range(pic.h)):
        return [f"{pic.name} column 465: the disc does not reach the picture's right edge"]
    return []


def centre_hole(pic, hole, leak):
    """A magenta hole right of the body's edge, enclosed by disc and body."""
    if leak:
        return [f"{pic.where(*leak)}: the centre hole reaches the picture's border, it is not enclosed"]
    if hole is None:
        return [f"{pic.where(*HOLE_START)}: the disc's centre hole is not magenta"]
    problems = []
    if min(x for x, _ in hole) < DISC_COLUMNS[0]:
        problems.append(f"{pic.name}: the centre hole reaches into the body")
    if not HOLE_PIXELS[0] <= len(hole) <= HOLE_PIXELS[1]:
        problems.append(f"{pic.name}: the centre hole has {len(hole)} pixels, "
                        f"expected {HOLE_PIXELS[0]}..{HOLE_PIXELS[1]}")
    return problems


def check_main(pic):
    hole, leak = enclosed_hole(pic)
    return (rounded_shape(pic, BODY) + disc_columns(pic, hole or set()) + centre_hole(pic, hole, leak)
            + plain(pic, TITLE_AREA, "title band under white text", lambda c: luminance(c) < 150)
            + plain(pic, LOWER_AREA, "area of the hint line and buttons", lambda c: luminance(c) > 220))


def check_folders(pic):
    odd = first_other(pic, TREE_AREA, WHITE)
    return rounded_shape(pic, (0, 0, pic.w - 1, pic.h - 1)) + (
        [f"{pic.where(*odd)}: {pic.at(*odd)} in the tree's panel, which must be white"] if odd else [])


def check_dialog(pic):
    # the question is dark blue (0, 78, 152): its background must be light
    dark = first(pic, DIALOG_TEXT, lambda p: luminance(p) < 200)
    return rounded_shape(pic, (0, 0, pic.w - 1, pic.h - 1)) + (
        [f"{pic.where(*dark)}: {pic.at(*dark)} is too dark under the dialog's text"] if dark else [])


def check_update(pic):
    problems = [f"{pic.where(x, y)}: the background is not magenta"
                for (x, y) in ((0, 0), (pic.w - 1, 0), (0, pic.h - 1)) if pic.at(x, y) != MAGENTA]
    if pic.at(pic.w // 2, pic.h // 2) == MAGENTA:
        problems.append(f"{pic.where(pic.w // 2, pic.h // 2)}: nothing drawn at the centre")
    return problems


def check_flag(pic):
    """Magenta rows 0..1 and 13..15, the flag itself on rows 2..12 without magenta."""
    for y in range(16):
        for x in range(16):
            if (pic.at(x, y) == MAGENTA) != (y < 2 or y > 12):
                return [f"{pic.where(x, y)}: " + ("magenta in the flag" if y in range(2, 13)
                                                  else "not magenta above or below the flag")]
    if len({p for row in pic.rows[2:13] for p in row}) < 2:
        return [f"{pic.name}: the flag is one colour"]
    return []


def same_flags(pictures):
    names = [n for n in FLAGS if n in pictures]
    return [f"{a} and {b}: the same picture" for i, a in enumerate(names) for b in names[i + 1:]
            if pictures[a].rows == pictures[b].rows]


def check_icon(pic, off):
    """The disabled twin: grey only, transparent at exactly the coloured icon's pixels."""
    if all(p == MAGENTA for row in pic.rows for p in row):
        return [f"{pic.name}: nothing drawn"]
    for (x, y) in pixels_in((0, 0, 17, 17)):
        p, q = pic.at(x, y), off.at(x, y)
        if (p == MAGENTA) != (q == MAGENTA):
            return [f"{off.where(x, y)}: magenta differs from {pic.name} at this pixel"]
        if q != MAGENTA and not q[0] == q[1] == q[2]:
            return [f"{off.where(x, y)}: {q} is not grey"]
    return []


# ---- the program icon

def check_program_icon(path):
    name = "PROGRAM.ico"
    data = pathlib.Path(path).read_bytes()
    if len(data) < 6 or struct.unpack_from("<HH", data) != (0, 1):
        return [f"{name}: no icon file header"]
    count = struct.unpack_from("<H", data, 4)[0]
    if len(data) < 6 + 16 * count:
        return [f"{name}: the directory of {count} images is cut short"]
    problems, sizes = [], []
    for i in range(count):
        w, h, _, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        sizes.append(w)
        problems += icon_image(f"{name} {w}x{h}", data[offset:offset + length], w, h, planes, bits, length)
    if sorted(sizes) != [16, 32, 48]:
        problems.append(f"{name}: holds sizes {sizes}, expected 16, 32 and 48")
    return problems


def icon_image(what, image, w, h, planes, bits, length):
    """One 32-bit image: header, BGRA pixels, AND mask; transparent at the corner, a third opaque or more."""
    mask_stride = (w + 31) // 32 * 4
    if (w, planes, bits) != (h, 1, 32) or len(image) != length or length != 40 + w * h * 4 + mask_stride * h:
        return [f"{what}: directory entry or image size wrong ({planes} planes, {bits} bits, {len(image)} bytes)"]
    size, iw, ih, _, ibits, compression = struct.unpack_from("<IiiHHI", image)
    if (size, iw, ih, ibits, compression) != (40, w, 2 * h, 32, 0):
        return [f"{what}: bitmap header {iw} x {ih}, {ibits} bits, compression {compression}"]

    def alpha(x, y):
        return image[40 + ((h - 1 - y) * w + x) * 4 + 3]

    def masked(x, y):
        row = 40 + w * h * 4 + (h - 1 - y) * mask_stride
        return image[row + x // 8] >> (7 - x % 8) & 1

    for (x, y) in pixels_in((0, 0, w - 1, h - 1)):
        if alpha(x, y) not in (0, 255) or (alpha(x, y) == 0) != bool(masked(x, y)):
            return [f"{what} ({x}, {y}): alpha {alpha(x, y)} and mask bit {masked(x, y)} disagree"]
    if alpha(0, 0):
        return [f"{what} (0, 0): opaque, the icon must be transparent outside its drawing"]
    opaque = sum(1 for (x, y) in pixels_in((0, 0, w - 1, h - 1)) if alpha(x, y))
    return [] if opaque >= w * h // 3 else [f"{what}: only {opaque} opaque pixels, hardly a drawing"]


# ---- the whole folder

def read_pictures(folder):
    pictures, problems = {}, []
    for name, (w, h) in SIZES.items():
        path = os.path.join(folder, name + ".bmp")
        if not os.path.exists(path):
            problems.append(f"{name}: missing from {folder}")
            continue
        try:
            pic = read_bmp(path, name)
        except ValueError as e:
            problems.append(str(e))
            continue
        if (pic.w, pic.h) != (w, h):
            problems.append(f"{name}: size {pic.w} x {pic.h}, expected {w} x {h}")
            continue
        pictures[name] = pic
    return pictures, problems


def check(folder):
    pictures, problems = read_pictures(folder)
    kinds = {"FRMMAIN": check_main, "FRMFOLDERS": check_folders, "FRMDIALOG": check_dialog,
             "UPDATE": check_update, **{n: check_flag for n in FLAGS}}
    for name, pic in pictures.items():
        problems += no_fringes(pic)
        if name in kinds:
            problems += kinds[name](pic)
    problems += same_flags(pictures)
    for name in ICONS:
        if name in pictures and name + "_OFF" in pictures:
            problems += check_icon(pictures[name], pictures[name + "_OFF"])
    icon = os.path.join(folder, "PROGRAM.ico")
    problems += check_program_icon(icon) if os.path.exists(icon) else [f"PROGRAM.ico: missing from {folder}"]
    return problems


def main():
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    print(f"{len(problems)} problems in the artwork" if problems else "artwork checked: no problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

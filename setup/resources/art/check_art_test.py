#!/usr/bin/env python3
"""The art check must catch each kind of fault: copies of the drawn artwork with one fault each.

Usage: check_art_test.py ARTDIR
"""
import os
import shutil
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_art  # noqa: E402
import draw_art  # noqa: E402

ART = sys.argv.pop(1) if len(sys.argv) > 1 else None
MAGENTA, GREY, WHITE = (255, 0, 255), (128, 128, 128), (255, 255, 255)


def bmp_path(folder, name):
    return os.path.join(folder, name + ".bmp")


def pixels(name, points, colour):
    """Sets some pixels of one picture."""
    def change(folder):
        pic = check_art.read_bmp(bmp_path(folder, name), name)
        for (x, y) in points:
            pic.rows[y][x] = colour
        canvas = draw_art.Canvas(pic.w, pic.h)
        canvas.px = pic.rows
        canvas.save(bmp_path(folder, name))
    return change


def copy(source, target):
    return lambda folder: shutil.copyfile(bmp_path(folder, source), bmp_path(folder, target))


def edit(file, change):
    def apply(folder):
        path = os.path.join(folder, file)
        with open(path, "rb") as f:
            data = f.read()
        with open(path, "wb") as f:
            f.write(change(data))
    return apply


FAULTS = [
    (pixels("FRMMAIN", [(0, 0)], GREY), "FRMMAIN (0, 0): the rounded corner is not cut"),
    (pixels("FRMMAIN", [(350, 298)], GREY), "FRMMAIN (350, 298): the rounded corner"),
    (pixels("FRMMAIN", [(175, 150)], MAGENTA), "FRMMAIN (175, 150): magenta inside the window body"),
    (pixels("FRMMAIN", [(400, 20)], GREY), "FRMMAIN (400, 20): not magenta, outside the disc"),
    (pixels("FRMMAIN", [(420, 100)], MAGENTA), "FRMMAIN (420, 100): magenta inside the disc"),
    (pixels("FRMMAIN", [(x, 153) for x in range(352, 466)], MAGENTA), "the centre hole reaches the picture's border"),
    (pixels("FRMMAIN", [(x, y) for x in range(351, 372) for y in range(140, 168)], GREY),
     "FRMMAIN (352, 153): the disc's centre hole is not magenta"),
    (pixels("FRMMAIN", [(465, y) for y in range(299)], MAGENTA), "FRMMAIN (465, 140): magenta inside the disc"),
    (pixels("FRMMAIN", [(100, 30)], WHITE), "FRMMAIN (100, 30): (255, 255, 255) in the title band"),
    (pixels("FRMMAIN", [(300, 270)], GREY), "FRMMAIN (300, 270): (128, 128, 128) in the area of the hint line"),
    (pixels("FRMFOLDERS", [(298, 299)], GREY), "FRMFOLDERS (298, 299): the rounded corner"),
    (pixels("FRMFOLDERS", [(150, 100)], (0xEE, 0xEE, 0xEE)),
     "FRMFOLDERS (150, 100): (238, 238, 238) in the tree's panel"),
    (pixels("FRMDIALOG", [(0, 106)], GREY), "FRMDIALOG (0, 106): the rounded corner"),
    (pixels("FRMDIALOG", [(100, 40)], (0, 78, 152)), "FRMDIALOG (100, 40): (0, 78, 152) is too dark"),
    (pixels("FLAG_ES", [(3, 1)], (200, 20, 20)), "FLAG_ES (3, 1): not magenta above or below the flag"),
    (pixels("FLAG_HR", [(8, 12)], MAGENTA), "FLAG_HR (8, 12): magenta in the flag"),
    (copy("FLAG_IT", "FLAG_FR"), "FLAG_IT and FLAG_FR: the same picture"),
    (pixels("ICON_EXIT_OFF", [(9, 9)], (200, 100, 100)), "ICON_EXIT_OFF (9, 9): (200, 100, 100) is not grey"),
    (pixels("ICON_TICK_OFF", [(0, 0)], GREY), "ICON_TICK_OFF (0, 0): magenta differs from ICON_TICK"),
    (pixels("ICON_TICK", [(9, 9)], (250, 10, 250)), "ICON_TICK (9, 9): (250, 10, 250) is nearly magenta"),
    (pixels("UPDATE", [(0, 0)], GREY), "UPDATE (0, 0): the background is not magenta"),
    (copy("FLAG_EN", "UPDATE"), "UPDATE: size 16 x 16, expected 46 x 49"),
    (lambda folder: os.remove(bmp_path(folder, "ICON_EXIT")), "ICON_EXIT: missing"),
    (edit("FLAG_NL.bmp", lambda d: d[:28] + struct.pack("<H", 32) + d[30:]), "FLAG_NL: 16 x 16, 32 bits"),
    (edit("PROGRAM.ico", lambda d: d[:4] + struct.pack("<H", 2) + d[6:]), "PROGRAM.ico: holds sizes [16, 32]"),
    (edit("PROGRAM.ico", lambda d: d[:-1]), "PROGRAM.ico 48x48: directory entry or image size wrong"),
    # the 16 x 16 image's first pixel row on disk is its bottom row: make its first pixel opaque
    (edit("PROGRAM.ico", lambda d: d[:6 + 48 + 40 + 3] + b"\xff" + d[6 + 48 + 40 + 4:]),
     "PROGRAM.ico 16x16 (0, 15): alpha 255 and mask bit 1 disagree"),
]


def problems_with(change=None):
    with tempfile.TemporaryDirectory() as folder:
        shutil.copytree(ART, folder, dirs_exist_ok=True)
        if change:
            change(folder)
        return check_art.check(folder)


class CheckArtTest(unittest.TestCase):
    def test_drawn_artwork_passes(self):
        self.assertEqual(problems_with(), [])

    def test_each_fault_is_caught(self):
        for change, fragment in FAULTS:
            with self.subTest(fault=fragment):
                problems = problems_with(change)
                self.assertTrue(any(fragment in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()

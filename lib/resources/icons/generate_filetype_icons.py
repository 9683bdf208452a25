#!/usr/bin/env python3
"""Draws the file-type icons of the document lists into a folder: pdf.png, word.png, excel.png,
csv.png, image.png and file.png. Each is a page with a folded corner and a coloured band with the
type's mark (letters in a small block font, or a picture for images). Only the standard library
is used; run it again after changing the shapes or colours below:

    python3 lib/resources/icons/generate_filetype_icons.py lib/resources/icons/filetypes
"""
import os
import sys

from png_canvas import png, render

SIZE = 64  # pixels; the lists show them at 22 by 22, so they stay sharp at 2x and beyond
SAMPLES = 4  # per axis and pixel, for smooth edges

PAGE = (0xFF, 0xFF, 0xFF)
EDGE = (0x9A, 0xA3, 0xAD)
FOLD = (0xD5, 0xDA, 0xE0)
MARK = (0xFF, 0xFF, 0xFF)
LINES = (0xB8, 0xC0, 0xC8)

# The page: x from 0.18 to 0.82, y from 0.06 to 0.94, the top right corner folded.
LEFT, RIGHT, TOP, BOTTOM, CORNER, BORDER = 0.18, 0.82, 0.06, 0.94, 0.20, 0.035
# The band with the mark.
BAND_TOP, BAND_BOTTOM, BAND_LEFT, BAND_RIGHT = 0.50, 0.80, 0.10, 0.90

# 3 by 5 block letters.
GLYPHS = {
    "P": ["111", "101", "111", "100", "100"],
    "D": ["110", "101", "101", "101", "110"],
    "F": ["111", "100", "110", "100", "100"],
    "W": ["101", "101", "101", "111", "101"],
    "X": ["101", "101", "010", "101", "101"],
    "C": ["111", "100", "100", "100", "111"],
    "S": ["111", "100", "111", "001", "111"],
    "V": ["101", "101", "101", "101", "010"],
}

TYPES = {
    "pdf": ((0xD3, 0x2F, 0x2F), "PDF"),
    "word": ((0x1E, 0x5E, 0xC8), "W"),
    "excel": ((0x1B, 0x7F, 0x45), "X"),
    "csv": ((0x00, 0x83, 0x8F), "CSV"),
    "image": ((0x7B, 0x3F, 0xB5), None),
    "file": ((0x6B, 0x75, 0x80), None),
}


def on_page(x, y):
    if not (LEFT <= x <= RIGHT and TOP <= y <= BOTTOM):
        return False
    # Cut off beyond the fold's diagonal.
    return (RIGHT - x) + (y - TOP) >= CORNER


def in_fold(x, y):
    return x <= RIGHT and y >= TOP and (RIGHT - CORNER) <= x and y <= TOP + CORNER and \
        (RIGHT - x) + (y - TOP) <= CORNER and (x - (RIGHT - CORNER)) <= (y - TOP)


def letter_pixel(text, x, y):
    """Whether (x, y) lies on the block letters of `text`, centred in the band."""
    cell = 0.05 if len(text) > 1 else 0.075
    gap = cell
    width = len(text) * 3 * cell + (len(text) - 1) * gap
    height = 5 * cell
    left = 0.5 - width / 2
    top = (BAND_TOP + BAND_BOTTOM) / 2 - height / 2
    if not (left <= x < left + width and top <= y < top + height):
        return False
    column = (x - left) / cell
    row = int((y - top) / cell)
    for index, char in enumerate(text):
        start = index * 4  # three cells of letter, one of gap
        if start <= column < start + 3:
            return GLYPHS[char][row][int(column - start)] == "1"
    return False


def picture_pixel(x, y):
    """A sun and a mountain in the band."""
    if (x - 0.36) ** 2 + (y - 0.58) ** 2 <= 0.045 ** 2:
        return True
    return y <= BAND_BOTTOM - 0.04 and y >= 0.78 - 0.9 * (0.14 - abs(x - 0.58)) and abs(x - 0.58) <= 0.2 and \
        y >= BAND_TOP + 0.08


def sample(x, y, colour, text, kind):
    in_band = BAND_LEFT <= x <= BAND_RIGHT and BAND_TOP <= y <= BAND_BOTTOM and kind != "file"
    if in_band:
        if text and letter_pixel(text, x, y):
            return MARK
        if kind == "image" and picture_pixel(x, y):
            return MARK
        return colour
    if in_fold(x, y):
        return FOLD
    if not on_page(x, y):
        return None
    inner = (LEFT + BORDER <= x <= RIGHT - BORDER and TOP + BORDER <= y <= BOTTOM - BORDER and
             (RIGHT - BORDER - x) + (y - TOP - BORDER) >= CORNER - BORDER * 0.6)
    if not inner:
        return EDGE if kind != "file" else colour
    if kind == "file":
        # Text lines on a plain page.
        for line in (0.40, 0.52, 0.64, 0.76):
            if 0.28 <= x <= 0.72 and abs(y - line) <= 0.018:
                return LINES
    return PAGE


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    for name, (colour, text) in TYPES.items():
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(render(SIZE, SAMPLES, lambda x, y: sample(x, y, colour, text, name)), SIZE))

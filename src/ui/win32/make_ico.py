#!/usr/bin/env python3
# Writes tavrolunde.ico, icon 128 of the resource script, from the program
# icon's artwork (../qt/icons/make_icons.py): 48, 32 and 16 pixels as 32-bit
# images with alpha, the form the shell shows sharpest. Plain Python, no image
# library.
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (48, 32, 16)


def artwork():
    sys.path.insert(0, os.path.join(HERE, "..", "qt", "icons"))
    import make_icons
    return make_icons


def bitmap(pixels):
    # An icon image is a DIB of twice the height (colour rows, then the AND
    # mask), bottom row first; alpha carries the shape, the mask marks the
    # fully clear pixels for old readers.
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row_bytes = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits |= 1 << (mask_row_bytes * 8 - 1 - x)
        mask += bits.to_bytes(mask_row_bytes, "big")
    return header + colour + mask


def ico(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return directory + entries + data


if __name__ == "__main__":
    icons = artwork()
    images = [(size, bitmap(icons.render(size))) for size in SIZES]
    with open(os.path.join(HERE, "tavrolunde.ico"), "wb") as out:
        out.write(ico(images))

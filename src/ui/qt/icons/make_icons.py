#!/usr/bin/env python3
# Draws the program icon (a parcel in a blue tile, an arrow dropping into it)
# at the sizes of the hicolor theme, 256 down to 16 pixels. Plain Python with zlib and struct, so the committed PNGs
# can be remade on any machine without an image library.
import os
import struct
import zlib

SUPERSAMPLE = 8


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s1, s2, s3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# Layers from back to front, in a 32-unit square: (shape, colour function of y).
def layers():
    tile_top, tile_bottom = (52, 136, 218), (20, 72, 140)
    arrow = union(rect(13.2, 3.0, 18.8, 11.0), triangle((8.0, 10.0), (24.0, 10.0), (16.0, 18.5)))
    arrow_rim = union(rect(12.0, 1.8, 20.0, 11.0), triangle((5.6, 8.8), (26.4, 8.8), (16.0, 20.6)))
    return [
        (rounded_rect(0.5, 0.5, 31.5, 31.5, 6.5), lambda y: (12, 46, 96)),
        (rounded_rect(1.5, 1.5, 30.5, 30.5, 5.5), lambda y: mix(tile_top, tile_bottom, y / 32.0)),
        (rect(5.5, 13.5, 26.5, 28.5), lambda y: (12, 46, 96)),
        (rect(6.5, 14.5, 25.5, 27.5), lambda y: mix((255, 255, 255), (214, 226, 240), (y - 14) / 14)),
        (rect(6.5, 14.5, 25.5, 17.5), lambda y: (188, 204, 226)),
        (rect(14.5, 14.5, 17.5, 27.5), lambda y: (236, 160, 40) if int(y) % 2 else (200, 120, 20)),
        (arrow_rim, lambda y: (12, 46, 96)),
        (arrow, lambda y: mix((255, 200, 70), (240, 140, 20), (y - 3) / 16)),
    ]


def render(size):
    pixels = []
    scale = 32.0 / size
    drawn = layers()
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px + (sx + 0.5) / SUPERSAMPLE) * scale
                    y = (py + (sy + 0.5) / SUPERSAMPLE) * scale
                    colour = None
                    for inside, paint in drawn:
                        if inside(x, y):
                            colour = paint(y)
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = acc[3]
            if n == 0:
                row.append((0, 0, 0, 0))
            else:
                alpha = round(255 * n / SUPERSAMPLE ** 2)
                row.append(tuple(round(acc[i] / n) for i in range(3)) + (alpha,))
        pixels.append(row)
    return pixels


def png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for size in (256, 128, 64, 48, 32, 16):
        with open(os.path.join(here, "tavrolunde-%d.png" % size), "wb") as out:
            out.write(png(render(size)))

#!/usr/bin/env python3
"""Draws the slider pictures of the skin and writes them as PNG files next to this script.

The pictures are committed; run this again only to change them. Pure Python (zlib), so it
needs nothing beyond the interpreter.
"""
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "slider")


def write_png(path, width, height, rows, alpha):
    """rows: list of lists of (r, g, b) or (r, g, b, a) tuples."""
    colour_type = 6 if alpha else 2
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend(px[:4] if alpha else px[:3])

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def knob(size, face, rim, mark):
    """A round knob: shaded face, darker rim, a mark drawn by `mark(x, y)` in knob units."""
    ss = 4  # supersampling per axis
    rows = []
    c = size / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    px = x + (sx + 0.5) / ss
                    py = y + (sy + 0.5) / ss
                    d = math.hypot(px - c, py - c)
                    if d > c - 0.5:
                        continue
                    if d > c - 1.7:
                        col = rim
                    elif mark(px - c, py - c):
                        col = (255, 255, 255)
                    else:
                        # light from the top left
                        t = max(0.0, min(1.0, ((px - c) + (py - c)) / (2 * c) + 0.5))
                        col = mix(tuple(min(255, v + 70) for v in face), face, t)
                    acc[0] += col[0]
                    acc[1] += col[1]
                    acc[2] += col[2]
                    acc[3] += 255
            n = ss * ss
            a = acc[3] / n
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                k = acc[3] / 255.0
                row.append((int(acc[0] / k), int(acc[1] / k), int(acc[2] / k), int(round(a))))
        rows.append(row)
    return rows


def main():
    os.makedirs(HERE, exist_ok=True)

    # The surface's background: the main window's colour behind both sliders.
    bg = (124, 26, 215)
    write_png(os.path.join(HERE, "background.png"), 688, 446, [[bg] * 688 for _ in range(446)],
              False)

    # The rail shared by the rate and volume sliders: a 222 x 8 groove, 24-bit.
    dark, deep, light = (52, 8, 96), (30, 0, 62), (196, 150, 246)
    rail = []
    for y in range(8):
        row = []
        for x in range(222):
            if y == 0 or x == 0:
                col = dark
            elif y == 7 or x == 221:
                col = light
            else:
                col = mix(deep, (92, 40, 160), (y - 1) / 5.0)
            row.append(col)
        rail.append(row)
    write_png(os.path.join(HERE, "rail.png"), 222, 8, rail, False)

    # Rate thumb: an amber knob with a forward chevron.
    def chevron(dx, dy):
        return abs(dy) < 3.2 and abs((dx + 0.5) - (2.6 - abs(dy))) < 0.9

    write_png(os.path.join(HERE, "rate-thumb.png"), 16, 16,
              knob(16, (236, 150, 24), (96, 48, 0), chevron), True)

    # Volume thumb: a teal knob with a centre dot.
    write_png(os.path.join(HERE, "volume-thumb.png"), 16, 16,
              knob(16, (24, 176, 150), (0, 72, 60), lambda dx, dy: math.hypot(dx, dy) < 2.2),
              True)

    # The thumb a new slider starts with: a plain grey knob with a groove.
    write_png(os.path.join(HERE, "thumb.png"), 16, 16,
              knob(16, (170, 170, 170), (64, 64, 64), lambda dx, dy: abs(dx) < 0.8 and abs(dy) < 4),
              True)


if __name__ == "__main__":
    main()

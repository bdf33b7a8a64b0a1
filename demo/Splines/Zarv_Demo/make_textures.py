#!/usr/bin/env python3
"""Draws the textures of the demo streets: asphalt with lane markings, paving stones with a
kerb, and grass with a kerb. Writes 64 x 64 24-bit BMPs into texture/ beside this script,
and the strip texture of the editor's path spline into demo/texture/. Run again to
regenerate them.

u runs across a strip (left to right in the image), v along it (top to bottom).
"""
import os
import random
import struct

SIZE = 64
HERE = os.path.dirname(os.path.abspath(__file__))
STREET_TEXTURES = os.path.join(HERE, "texture")
MAIN_TEXTURES = os.path.join(HERE, "..", "..", "texture")


def write_bmp(path, pixel):
    """24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y = 0 at the top."""
    row_size = (SIZE * 3 + 3) & ~3
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def noise_table(seed, spread):
    rng = random.Random(seed)
    return [[rng.randint(-spread, spread) for _ in range(SIZE)] for _ in range(SIZE)]


def shade(colour, amount):
    return tuple(max(0, min(255, c + amount)) for c in colour)


ASPHALT_NOISE = noise_table(1, 10)
PAVING_NOISE = noise_table(2, 6)
GRASS_NOISE = noise_table(3, 25)

KERB = (150, 150, 145)


def road(x, y):
    # One lane: u = 0 at the outer edge (solid line), u = 1 at the centre line (dashes).
    if 3 <= x < 6:
        return (235, 235, 235)
    if x >= SIZE - 2 and y < SIZE // 2:
        return (235, 235, 235)
    return shade((70, 70, 72), ASPHALT_NOISE[y][x])


def sidewalk(x, y):
    # Paving stones from the building side (u = 0) to the kerb (u close to 1).
    if x >= SIZE - 4:
        return shade(KERB, PAVING_NOISE[y][x])
    if x % 16 == 0 or y % 16 == 0:
        return (120, 115, 110)
    return shade((175, 168, 160), PAVING_NOISE[y][x])


def grass(x, y):
    # Grass from the strip's centre (u = 0) to its kerb (u close to 1).
    if x >= SIZE - 4:
        return shade(KERB, PAVING_NOISE[y][x])
    return shade((60, 125, 45), GRASS_NOISE[y][x])


def path_strip(x, y):
    # An arrow pointing along the strip (towards v = 0) on a translucent-looking blue.
    centre = SIZE / 2
    tip = abs(x + 0.5 - centre) < (y - 8) * 0.6 and y < 32
    shaft = abs(x + 0.5 - centre) < 5 and 32 <= y < 56
    if tip or shaft:
        return (255, 255, 255)
    return (40, 90, 200)


if __name__ == "__main__":
    os.makedirs(STREET_TEXTURES, exist_ok=True)
    os.makedirs(MAIN_TEXTURES, exist_ok=True)
    for name, fn in [("road.bmp", road), ("sidewalk.bmp", sidewalk), ("grass.bmp", grass)]:
        write_bmp(os.path.join(STREET_TEXTURES, name), fn)
    write_bmp(os.path.join(MAIN_TEXTURES, "path_strip.bmp"), path_strip)

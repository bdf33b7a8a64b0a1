#!/usr/bin/env python3
"""Draws the demo repaint layout: a bus side 256 x 128 with windows, doors and wheels.

Writes the five layout images, a painted bitmap and the repaint configuration into
demo/Vehicles/Zarv_Demobus/repaint/. Run again to regenerate them.
"""
import os
import struct

W, H = 256, 128
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "demo", "Vehicles", "Zarv_Demobus", "repaint")


def write_bmp(name, pixel):
    """24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y = 0 at the top."""
    row_size = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray()
        for x in range(W):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + info + data)


def window(x, y):
    return 20 <= y < 60 and (x % 48) >= 6 and (x % 48) < 42 and not door(x, y)


def door(x, y):
    return 150 <= x < 182 and 20 <= y < 118


def wheel(x, y):
    return any((x - cx) ** 2 + (y - 112) ** 2 < 18 ** 2 for cx in (50, 215))


def body(x, y):
    return not window(x, y) and not door(x, y) and not wheel(x, y)


def base(x, y):
    if window(x, y):
        return (40, 60, 70)
    if wheel(x, y):
        return (25, 25, 25)
    if door(x, y):
        return (150, 150, 150)
    return (200, 200, 200)


def alpha(x, y):
    v = 120 if window(x, y) else 255
    return (v, v, v)


def mask(x, y):
    v = 255 if body(x, y) or door(x, y) else 0
    return (v, v, v)


def offset(x, y):
    # A little light along the roof line.
    v = max(0, 40 - y * 2)
    return (v, v, v)


def scale(x, y):
    # Darker towards the skirt, and a seam line at the door edges.
    v = 235 - y // 4
    if door(x, y) and (x in (150, 181) or y == 20):
        v = 120
    return (v, v, v)


def painted(x, y):
    if not body(x, y) and not door(x, y):
        return (255, 0, 255)
    if 70 <= y < 82:
        return (250, 210, 0)  # yellow band
    return (190, 20, 30)  # red


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, fn in [("layout_base.bmp", base), ("layout_alpha.bmp", alpha), ("layout_mask.bmp", mask),
                     ("layout_offset.bmp", offset), ("layout_scale.bmp", scale), ("demobus_red.bmp", painted)]:
        write_bmp(name, fn)
    with open(os.path.join(OUT, "demobus.rpc"), "wb") as f:
        f.write(b"layout_base.bmp\r\nlayout_alpha.bmp\r\nlayout_mask.bmp\r\nlayout_offset.bmp\r\nlayout_scale.bmp\r\n")

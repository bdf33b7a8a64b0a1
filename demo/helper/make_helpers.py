#!/usr/bin/env python3
"""Draws the junction editor's helper files of the demo main folder:

- the eight path textures texture/helper_path_<kind>_<1|2>.bmp (cars, people, rails, air;
  1 for one-way paths with one arrow, 2 for two-way paths with a double arrow),
- the axis marker helper/ks.x that the editor shows at every path end, and its colour
  texture texture/helper_ks.bmp.

u runs across a strip (left to right in the image), v along it (top to bottom), so an
arrow pointing to the bottom of the image points the way the path runs.
Run again to regenerate them: python3 demo/helper/make_helpers.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = os.path.join(HERE, "..")
TEXTURES = os.path.join(MAIN, "texture")
SIZE = 64


def write_bmp(path, width, height, pixel):
    """24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y = 0 at the top."""
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


# Strip colour and arrow colour per path kind.
KINDS = [
    ("cars", (40, 90, 200), (255, 255, 255)),
    ("hum", (40, 160, 70), (255, 255, 255)),
    ("rail", (150, 90, 40), (255, 220, 120)),
    ("air", (130, 60, 170), (255, 255, 255)),
]


def arrow_down(x, y, top, bottom):
    """An arrow from row `top` to row `bottom` pointing down the image."""
    centre = SIZE / 2
    dx = abs(x + 0.5 - centre)
    head = bottom - 16
    if head <= y < bottom:
        return dx < (bottom - y) * 0.75
    return top <= y < head and dx < 4


def one_way(x, y):
    return arrow_down(x, y, 6, 58)


def two_way(x, y):
    # Two heads on one shaft: the lower half points down, the upper half (mirrored) up.
    if y >= SIZE // 2:
        return arrow_down(x, y, 32, 60)
    return arrow_down(x, SIZE - 1 - y, 32, 60)


def path_texture(strip, arrow, shape):
    def pixel(x, y):
        if x < 2 or x >= SIZE - 2:
            return tuple(c // 2 for c in strip)  # a darker edge shows the strip's width
        return arrow if shape(x, y) else strip

    return pixel


# The marker texture: four bands across u, one colour per part of the marker.
KS_BANDS = [(220, 40, 40), (40, 200, 40), (50, 80, 230), (240, 220, 40)]
KS_U = [(k + 0.5) / len(KS_BANDS) for k in range(len(KS_BANDS))]


def ks_texture(x, y):
    return KS_BANDS[x * len(KS_BANDS) // 16]


def f(v):
    return "%.6f" % v


class Mesh:
    def __init__(self):
        self.vertices, self.normals, self.uvs, self.faces = [], [], [], []

    def quad(self, corners, normal, u):
        base = len(self.vertices)
        self.vertices += corners
        self.normals += [normal] * 4
        self.uvs += [(u, 0.5)] * 4
        self.faces.append([base, base + 1, base + 2, base + 3])

    def box(self, lo, hi, u):
        """An axis-aligned box, each face clockwise seen from outside (left-handed, y up)."""
        (x0, y0, z0), (x1, y1, z1) = lo, hi
        self.quad([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1), u)
        self.quad([(x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0)], (0, 0, -1), u)
        self.quad([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0), u)
        self.quad([(x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)], (0, 1, 0), u)
        self.quad([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0), u)
        self.quad([(x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)], (-1, 0, 0), u)

    def text(self, name, material):
        def rows(items, fmt, last):
            return [fmt(item) + ("," if k + 1 < len(items) else last) for k, item in enumerate(items)]

        vec = lambda v: "  " + ";".join(f(c) for c in v) + ";"
        face = lambda fc: "  %d;%s;" % (len(fc), ",".join(map(str, fc)))
        out = ["Mesh %s {" % name, " %d;" % len(self.vertices)]
        out += rows(self.vertices, vec, ";")
        out.append(" %d;" % len(self.faces))
        out += rows(self.faces, face, ";")
        out += [" MeshNormals {", "  %d;" % len(self.normals)]
        out += rows(self.normals, vec, ";")
        out.append("  %d;" % len(self.faces))
        out += rows(self.faces, face, ";")
        out += [" }", " MeshTextureCoords {", "  %d;" % len(self.uvs)]
        out += rows(self.uvs, vec, ";")
        out += [" }", " MeshMaterialList {", "  1;", "  %d;" % len(self.faces)]
        out += ["  0" + ("," if k + 1 < len(self.faces) else ";") for k in range(len(self.faces))]
        out += ["  " + material, " }", "}"]
        return "\n".join(out)


def ks_mesh():
    """An axis cross standing on the path end: +x red, +y (up) green, +z yellow and longest,
    since the marker is turned so that +z points along its heading; a blue foot plate."""
    t = 0.06
    mesh = Mesh()
    mesh.box((0.0, 0.0, -t), (0.75, 2 * t, t), KS_U[0])
    mesh.box((-t, 0.0, -t), (t, 1.0, t), KS_U[1])
    mesh.box((-0.25, 0.0, -0.25), (0.25, 0.02, 0.25), KS_U[2])
    mesh.box((-t, 0.0, 0.0), (t, 2 * t, 1.5), KS_U[3])
    material = 'Material Marker { 1.000000;1.000000;1.000000;1.000000;; 0.000000; 0.000000;0.000000;0.000000;; ' \
               '0.000000;0.000000;0.000000;; TextureFilename { "helper_ks.bmp"; } }'
    header = "xof 0302txt 0032\n// Zarv path end marker, written by make_helpers.py (y up, metres)\n\n"
    return header + mesh.text("Marker", material) + "\n"


if __name__ == "__main__":
    os.makedirs(TEXTURES, exist_ok=True)
    for kind, strip, arrow in KINDS:
        for number, shape in (("1", one_way), ("2", two_way)):
            name = "helper_path_%s_%s.bmp" % (kind, number)
            write_bmp(os.path.join(TEXTURES, name), SIZE, SIZE, path_texture(strip, arrow, shape))
    write_bmp(os.path.join(TEXTURES, "helper_ks.bmp"), 16, 16, ks_texture)
    with open(os.path.join(HERE, "ks.x"), "wb") as out:
        out.write(ks_mesh().replace("\n", "\r\n").encode("ascii"))

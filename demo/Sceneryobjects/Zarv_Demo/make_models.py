#!/usr/bin/env python3
"""Writes the demo scenery models (.x text, z up, metres) and their small textures.

Run from this folder: python3 make_models.py
"""
import math
import struct


def bmp(path, width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y = 0 the top row."""
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def roof_texture(x, y):
    wave = 150 + int(40 * math.sin(x * math.pi / 4))
    return (wave, wave, wave + 10)


def wood_texture(x, y):
    grain = int(20 * math.sin(y * 0.9 + math.sin(x * 0.3) * 2))
    return (140 + grain, 90 + grain, 50 + grain // 2)


def sign_texture(x, y):
    # A yellow disc with a green rim and a green "H" on white, as bus stop signs show.
    cx, cy, r = 31.5, 31.5, 31.0
    d = math.hypot(x - cx, y - cy)
    if d > r:
        return (255, 255, 255)
    if d > r - 5:
        return (0, 130, 60)
    inside_h = (18 <= x <= 25 or 38 <= x <= 45) and 16 <= y <= 47 or (18 <= x <= 45 and 28 <= y <= 35)
    return (0, 130, 60) if inside_h else (250, 210, 0)


def f(v):
    return '%.6f' % v


class Mesh:
    def __init__(self):
        self.vertices, self.normals, self.uvs, self.faces, self.materials = [], [], [], [], []

    def quad(self, corners, normal, material, uv=((0, 1), (1, 1), (1, 0), (0, 0))):
        base = len(self.vertices)
        self.vertices += corners
        self.normals += [normal] * 4
        self.uvs += list(uv)
        self.faces.append([base, base + 1, base + 2, base + 3])
        self.materials.append(material)

    def box(self, lo, hi, material, uv_scale=1.0):
        (x0, y0, z0), (x1, y1, z1) = lo, hi
        s = uv_scale
        uv = ((0, s), (s, s), (s, 0), (0, 0))
        # Clockwise seen from outside, as Direct3D's left-handed winding wants.
        self.quad([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1), material, uv)
        self.quad([(x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0)], (0, 0, -1), material, uv)
        self.quad([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0), material, uv)
        self.quad([(x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)], (0, 1, 0), material, uv)
        self.quad([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0), material, uv)
        self.quad([(x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)], (-1, 0, 0), material, uv)

    def prism(self, cx, cy, radius, z0, z1, sides, material):
        for k in range(sides):
            a0, a1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
            p0 = (cx + radius * math.cos(a0), cy + radius * math.sin(a0))
            p1 = (cx + radius * math.cos(a1), cy + radius * math.sin(a1))
            am = (a0 + a1) / 2
            self.quad([(p1[0], p1[1], z0), (p0[0], p0[1], z0), (p0[0], p0[1], z1), (p1[0], p1[1], z1)],
                      (math.cos(am), math.sin(am), 0), material)

    def text(self, name, materials, indent=' '):
        i = indent
        out = [f'{i}Mesh {name} {{', f'{i} {len(self.vertices)};']
        out += [f'{i} {f(x)};{f(y)};{f(z)};' + (',' if k + 1 < len(self.vertices) else ';')
                for k, (x, y, z) in enumerate(self.vertices)]
        out.append(f'{i} {len(self.faces)};')
        out += [f'{i} {len(face)};' + ','.join(map(str, face)) + (';,' if k + 1 < len(self.faces) else ';;')
                for k, face in enumerate(self.faces)]
        out += [f'{i} MeshNormals {{', f'{i}  {len(self.normals)};']
        out += [f'{i}  {f(x)};{f(y)};{f(z)};' + (',' if k + 1 < len(self.normals) else ';')
                for k, (x, y, z) in enumerate(self.normals)]
        out.append(f'{i}  {len(self.faces)};')
        out += [f'{i}  {len(face)};' + ','.join(map(str, face)) + (';,' if k + 1 < len(self.faces) else ';;')
                for k, face in enumerate(self.faces)]
        out += [f'{i} }}', f'{i} MeshTextureCoords {{', f'{i}  {len(self.uvs)};']
        out += [f'{i}  {f(u)};{f(v)};' + (',' if k + 1 < len(self.uvs) else ';') for k, (u, v) in enumerate(self.uvs)]
        out += [f'{i} }}', f'{i} MeshMaterialList {{', f'{i}  {len(materials)};', f'{i}  {len(self.faces)};']
        out += [f'{i}  {m}' + (',' if k + 1 < len(self.materials) else ';;') for k, m in enumerate(self.materials)]
        for mat in materials:
            out.append(f'{i}  ' + mat)
        out += [f'{i} }}', f'{i}}}']
        return '\n'.join(out)


def material(name, diffuse, power, specular, emissive=(0, 0, 0), texture=None):
    text = f'Material {name} {{ {";".join(map(f, diffuse))};; {f(power)}; {";".join(map(f, specular))};; ' \
           f'{";".join(map(f, emissive))};;'
    if texture:
        text += f' TextureFilename {{ "{texture}"; }}'
    return text + ' }'


def frame(name, body, translation=None, indent=''):
    i = indent
    lines = [f'{i}Frame {name} {{']
    if translation:
        tx, ty, tz = translation
        values = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1]
        lines += [f'{i} FrameTransformMatrix {{', f'{i}  ' + ','.join(f(v) for v in values) + ';;', f'{i} }}']
    lines.append(body)
    lines.append(f'{i}}}')
    return '\n'.join(lines)


HEADER = 'xof 0302txt 0032\n// Zarv demo model, written by make_models.py\n\n'

ROOF = material('Roof', (1, 1, 1, 1), 10, (0.3, 0.3, 0.3), texture='shelter_roof.bmp')
GLASS = material('Glass', (0.6, 0.75, 0.8, 0.35), 60, (1, 1, 1))
METAL = material('Metal', (0.25, 0.27, 0.3, 1), 30, (1, 1, 1))
WOOD = material('Wood', (1, 1, 1, 1), 0, (0, 0, 0), texture='bench_wood.bmp')
UNUSED = material('Spare', (1, 0, 1, 1), 0, (0, 0, 0))
SIGN = material('Sign', (1, 1, 1, 1), 5, (0.2, 0.2, 0.2), texture='busstop_sign.bmp')
TIMETABLE = material('Timetable', (1, 1, 1, 1), 5, (0.2, 0.2, 0.2), texture='timetable.bmp')


def shelter():
    roof = Mesh()
    roof.box((-2.1, -0.9, 2.35), (2.1, 0.9, 2.45), 0, uv_scale=2.0)
    glass = Mesh()
    glass.box((-1.9, 0.72, 0.15), (1.9, 0.74, 2.3), 0)
    glass.box((-1.93, -0.6, 0.15), (-1.91, 0.7, 2.3), 0)
    posts = Mesh()
    for x in (-1.95, 1.95):
        for y in (-0.75, 0.75):
            posts.prism(x, y, 0.05, 0.0, 2.35, 8, 0)
    bench = Mesh()
    bench.box((-1.2, 0.3, 0.42), (1.2, 0.65, 0.47), 0)
    for x in (-1.0, 1.0):
        bench.box((x - 0.04, 0.35, 0.0), (x + 0.04, 0.6, 0.42), 1)
    parts = [
        frame('Roof', roof.text('RoofMesh', [ROOF, UNUSED]), (0, 0, 0)),
        frame('Glass', glass.text('GlassMesh', [GLASS])),
        frame('Posts', posts.text('PostMesh', [METAL])),
        frame('Bench', bench.text('BenchMesh', [WOOD, METAL]), (0, -0.1, 0)),
    ]
    return HEADER + frame('Shelter', '\n'.join(parts)) + '\n'


def timetable():
    # A board hinged on the front right post; the frame puts the hinge line at the frame's origin.
    board = Mesh()
    board.box((0.06, -0.01, 0.0), (0.66, 0.01, 0.8), 0)
    return HEADER + frame('Timetable', board.text('TimetableMesh', [TIMETABLE]), (1.95, -0.75, 1.0)) + '\n'


def timetable_texture(x, y):
    # A white sheet with grey rows of departures under a green title bar.
    if y < 6:
        return (0, 130, 60)
    return (90, 90, 90) if y % 4 == 0 and 3 <= x <= 28 else (250, 250, 245)


def signpost():
    post = Mesh()
    post.prism(0, 0, 0.04, 0, 2.6, 12, 0)
    board = Mesh()
    # The sign faces both ways: a front and a back quad.
    board.quad([(-0.3, -0.05, -0.3), (0.3, -0.05, -0.3), (0.3, -0.05, 0.3), (-0.3, -0.05, 0.3)], (0, -1, 0), 0)
    board.quad([(0.3, -0.03, -0.3), (-0.3, -0.03, -0.3), (-0.3, -0.03, 0.3), (0.3, -0.03, 0.3)], (0, 1, 0), 0)
    sign = frame('Board', board.text('BoardMesh', [SIGN]), (0, 0, 2.25), indent=' ')
    return HEADER + frame('Signpost', post.text('PostMesh', [METAL]) + '\n' + sign) + '\n'


def asphalt_texture(x, y):
    grain = ((x * 7 + y * 13) * 2654435761 >> 7) % 23
    return (62 + grain, 62 + grain, 66 + grain)


def pavement_texture(x, y):
    joint = x % 16 == 0 or y % 16 == 0
    return (120, 118, 112) if joint else (182, 178, 170)


def light_head_texture(x, y):
    # Red, yellow and green lamps from top to bottom on a dark housing.
    lamp = y // 11
    cx, cy = 7.5, lamp * 11 + 5
    if lamp < 3 and (x - cx) ** 2 + (y - cy) ** 2 < 16:
        return ((220, 30, 20), (240, 190, 0), (20, 200, 60))[lamp]
    return (35, 35, 38)


ASPHALT = material('Asphalt', (1, 1, 1, 1), 0, (0, 0, 0), texture='junction_asphalt.bmp')
PAVEMENT = material('Pavement', (1, 1, 1, 1), 0, (0, 0, 0), texture='junction_pavement.bmp')
HEAD = material('LightHead', (1, 1, 1, 1), 5, (0.2, 0.2, 0.2), texture='junction_light.bmp')
POLE = material('Pole', (1, 1, 1, 1), 30, (0.5, 0.5, 0.5), texture='junction_pole.bmp')

# The junction of the demo streets: the two-lane road runs east-west (its lanes end 3.5 m
# from the centre line), the road with the grass middle north-south (lanes end 5 m out);
# the arms end 10 m from the centre, where the spline templates of the streets join.
HALF = 10.0
EW_EDGE = 3.5
NS_EDGE = 5.0


def junction():
    ground = Mesh()
    ground.box((-HALF, -HALF, -0.3), (HALF, HALF, -0.02), 0, uv_scale=5.0)
    corners = Mesh()
    for sx in (-1, 1):
        for sy in (-1, 1):
            x0, x1 = sorted((sx * NS_EDGE, sx * HALF))
            y0, y1 = sorted((sy * EW_EDGE, sy * HALF))
            corners.box((x0, y0, -0.3), (x1, y1, 0.15), 0, uv_scale=2.0)
    poles = Mesh()
    heads = Mesh()
    for sx in (-1, 1):
        for sy in (-1, 1):
            px, py = sx * (NS_EDGE + 0.5), sy * (EW_EDGE + 0.5)
            poles.prism(px, py, 0.07, 0.15, 3.3, 8, 0)
            heads.box((px - 0.2, py - 0.15, 2.6), (px + 0.2, py + 0.15, 3.4), 0)
    parts = [
        frame('Ground', ground.text('GroundMesh', [ASPHALT])),
        frame('Corners', corners.text('CornerMesh', [PAVEMENT])),
        frame('Poles', poles.text('PoleMesh', [POLE])),
        frame('Heads', heads.text('HeadMesh', [HEAD])),
    ]
    return HEADER + frame('Junction', '\n'.join(parts)) + '\n'


if __name__ == '__main__':
    bmp('texture/junction_asphalt.bmp', 32, 32, asphalt_texture)
    bmp('texture/junction_pavement.bmp', 32, 32, pavement_texture)
    bmp('texture/junction_light.bmp', 16, 32, light_head_texture)
    bmp('texture/junction_pole.bmp', 8, 8, lambda x, y: (70 + 8 * x, 75 + 8 * x, 82 + 8 * x))
    bmp('texture/shelter_roof.bmp', 32, 32, roof_texture)
    bmp('texture/bench_wood.bmp', 32, 32, wood_texture)
    bmp('texture/busstop_sign.bmp', 64, 64, sign_texture)
    bmp('texture/timetable.bmp', 32, 32, timetable_texture)
    for name, text in (('model/shelter.x', shelter()), ('model/signpost.x', signpost()),
                       ('model/timetable.x', timetable()), ('model/junction.x', junction())):
        with open(name, 'wb') as out:
            out.write(text.replace('\n', '\r\n').encode('ascii'))

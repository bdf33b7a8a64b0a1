#!/usr/bin/env python3
"""Writes the .x sources of the model test meshes (z up, metres).

Run from this folder: python3 make_fixtures.py, then convert each file with
ZarvXConv --no-window Sceneryobjects/Test/model/NAME.x
"""


def f(v):
    return '%.6f' % v


def mesh_text(name, quads, materials):
    """quads: list of (four corners, material number); one material string per material."""
    vertices = [c for corners, _ in quads for c in corners]
    out = [f' Mesh {name} {{', f'  {len(vertices)};']
    out += [f'  {f(x)};{f(y)};{f(z)};' + (',' if k + 1 < len(vertices) else ';') for k, (x, y, z) in enumerate(vertices)]
    out.append(f'  {len(quads)};')
    out += [f'  4;{4 * k},{4 * k + 1},{4 * k + 2},{4 * k + 3};' + (',' if k + 1 < len(quads) else ';')
            for k in range(len(quads))]
    out += ['  MeshNormals {', f'   {len(vertices)};']
    out += ['   0.000000;0.000000;1.000000;' + (',' if k + 1 < len(vertices) else ';') for k in range(len(vertices))]
    out.append(f'   {len(quads)};')
    out += [f'   4;{4 * k},{4 * k + 1},{4 * k + 2},{4 * k + 3};' + (',' if k + 1 < len(quads) else ';')
            for k in range(len(quads))]
    out += ['  }', '  MeshTextureCoords {', f'   {len(vertices)};']
    uvs = [(0, 1), (1, 1), (1, 0), (0, 0)] * len(quads)
    out += [f'   {f(u)};{f(v)};' + (',' if k + 1 < len(uvs) else ';') for k, (u, v) in enumerate(uvs)]
    out += ['  }', '  MeshMaterialList {', f'   {len(materials)};', f'   {len(quads)};']
    out += [f'   {m}' + (',' if k + 1 < len(quads) else ';') for k, (_, m) in enumerate(quads)]
    for texture in materials:
        out.append('   Material { 1.000000;1.000000;1.000000;1.000000;; 10.000000; 0.200000;0.200000;0.200000;; '
                   f'0.000000;0.000000;0.000000;; TextureFilename {{ "{texture}"; }} }}')
    out += ['  }', ' }']
    return '\n'.join(out)


def square(x0, y0, x1, y1, z):
    return [(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)]


def frame(name, body, translation=None):
    lines = [f'Frame {name} {{']
    if translation:
        tx, ty, tz = translation
        values = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1]
        lines += [' FrameTransformMatrix {', '  ' + ','.join(f(v) for v in values) + ';;', ' }']
    lines += [body, '}']
    return '\n'.join(lines)


HEADER = 'xof 0302txt 0032\n// Zarv model test mesh, written by make_fixtures.py\n\n'

FILES = {
    # Three materials, the first two with the same texture: [matl] occurrences 0 and 1.
    'house.x': frame('House', mesh_text('HouseMesh', [
        (square(-2, -1, 0, 1, 0), 0), (square(0, -1, 2, 1, 0), 1), (square(-2, -1, 2, 1, 3), 2)],
        ['wall.bmp', 'wall.bmp', 'roof.bmp'])),
    # A frame that moves the door 1 m along x and 0.5 m up: origin_from_mesh takes it.
    'door.x': frame('Door', mesh_text('DoorMesh', [(square(0, 0, 1, 0.1, 2), 0)], ['door.bmp']), (1, 0, 0.5)),
    # A small far-away stage mesh.
    'house_lod.x': frame('HouseLod', mesh_text('HouseLodMesh', [(square(-2, -1, 2, 1, 3), 0)], ['roof.bmp'])),
}

# The full test model, line by line: K lines are kept in the kept text, S lines are not
# (comments, blank lines, a disabled region, an unrecognised line, a material keyword
# without a material and its value line, read as a keyword candidate).
def K(*lines):
    return [(line, True) for line in lines]


def S(*lines):
    return [(line, False) for line in lines]


FULL = (
    S('Zarv test model: every group of model keywords', '')
    + K('[CTC]', 'Colour', 'ctc', 'unused')
    + K('[CTCTexture]', 'WALL', 'wall.bmp')
    + K('[CTCTexture]', 'ROOF', 'roof.bmp')
    + S('')
    + K('[texttexture_enh]', 'Name', 'Arial', '128', '32', '1', '255', '128', '0', '3', '4')
    + K('[texttexture]', '7', 'Courier', '64', '16', '0', '300', '0', '0')
    + K('[tex_detail_factor]', '2', '[detail_factor]', '0.5', '[noDistanceCheck]')
    + S('-<DISABLED>-', '[mesh]', 'missing.z3d', '-<ENABLED>-')
    + K('[LOD]', '5')
    + K('[mesh]', 'house.z3d')
    + K('[texchanges]', 'texchanges.txt')
    + K('[matl]', 'wall.bmp', '1')
    + K('[matl_alpha]', '2')
    + K('[matl_texadress_border]', '300', '-5', '128', '255')
    + K('[matl_freetex]', 'wall.bmp', 'Name')
    + K('[matl_lightmap]', 'light.bmp', 'Light')
    + K('[matl_bumpmap]', 'bump.bmp', '0.75')
    + K('[matl]', 'wall.bmp', '2')
    + S('[matl_nightmap]', 'night.bmp')
    + K('[matl_Zbias]', '3')
    + K('[matl_change]', 'roof.bmp', '0', 'RoofVar')
    + K('[matl_item]')
    + K('[matl_allcolor]', '0.1', '0.2', '0.3', '0.4', '0.5', '0.6', '0.7', '0.8', '0.9', '1', '0.11', '0.12',
        '0.13', '20')
    + K('[matl_item]')
    + K('[matl_envmap]', 'env.bmp', '0.5')
    + K('[interiorlight]', 'Light', '4', '255', '200', '100', '0.5', '1', '2.5')
    + K('[illumination_interior]', '0', '-1', '-1', '-1')
    + S('')
    + K('[mesh]', 'door.z3d')
    + K('[newanim]', 'origin_from_mesh', 'anim_rot', 'Door', '90', 'delay', '2', 'maxspeed', '45', 'offset', '10')
    + K('[newanim]', 'origin_trans', '0', '0', '1', 'origin_rot_z', '90', 'anim_trans', 'Door', '0.5')
    + K('[visible]', 'DoorVisible', '1', '[viewpoint]', '2', '[mouseevent]', 'door_click', '[shadow]', '1')
    + K('[illumination]', '19')
    + K('[light]', 'Light', '0.2', '255', '255', '200', '0', '1', '2')
    + K('[light_enh]', '1', '0', '2', '300', '0', '0', '0.3', 'Light', '0.8', '0.2', '0', '-5', 'sprite.bmp')
    + K('[light_enh_2]', '0', '0', '2.5', '1', '0', '0', '0', '1', '0', '0', '1', '255', '255', '255', '0.5', '30',
        '60', 'Light', '1', '0.1', '1', '1', '10', '')
    + K('[smoke]', '0', '0', '3', '0', '0', '1', '1.5', '0.1', 'Smoke', '4', '0.9', '-0.1', '0.2', '0.3', '0.8',
        '0', '0.5', '0.5', 'Smoke')
    + S('[Mesh]', 'house.z3d')
    + K('[spotlight]', '1', '2', '3', '0', '0', '-1', '255', '127.5', '0', '20', '30', '45')
    + S('')
    + K('[LOD]', '0')
    + K('[mesh]', 'house_lod.z3d')
    + K('[VFDmaxmin]', '-3', '-2', '0', '3', '2', '4')
)

TEXCHANGES = ['[newtexchangemaster]', 'roof.bmp', 'RoofVar', 'comment', '[entries]', '2', 'tex\\roof_a.bmp',
              'tex\\roof_b.bmp']
ITEMS = {
    '1_red.cti': ['[item]', 'red', 'wall', 'red_wall.bmp', '[setvar]', 'Door', '1', '[item]', 'red', 'NOKEY', 'x.bmp',
                  '[item]', 'blue', 'ROOF', 'blue_roof.bmp'],
    # Its [setvar] comes before its first [item]: it belongs to the set of the last item read.
    '2_blue.cti': ['[setvar]', 'Light', '0.25', '[item]', 'Red', 'roof', 'red_roof.bmp'],
}


def write_lines(path, lines):
    with open(path, 'wb') as out:
        out.write(''.join(line + '\r\n' for line in lines).encode('ascii'))


if __name__ == '__main__':
    for name, text in FILES.items():
        with open('Sceneryobjects/Test/model/' + name, 'wb') as out:
            out.write((HEADER + text + '\n').replace('\n', '\r\n').encode('ascii'))
    write_lines('Sceneryobjects/Test/full.cfg', [line for line, _ in FULL])
    with open('Sceneryobjects/Test/full.kept', 'wb') as out:
        out.write(''.join('\r\n' + line for line, kept in FULL if kept).encode('ascii'))
    write_lines('Sceneryobjects/Test/texchanges.txt', TEXCHANGES)
    for name, lines in ITEMS.items():
        write_lines('Sceneryobjects/Test/ctc/' + name, lines)

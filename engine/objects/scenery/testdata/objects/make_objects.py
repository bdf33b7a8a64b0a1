#!/usr/bin/env python3
"""Writes the test scenery objects of folder Golden (CR LF lines, bytes as the editor saves
them). Run from this folder: python3 make_objects.py. The mesh is the model tests' house.

Files ending in .saved.sco are what a save of the object of the same name writes; the
objects without one are already in the saved form.
"""
import os
import shutil


def crlf(lines, end=True):
    text = '\r\n'.join(lines)
    return text + '\r\n' if end else text


def write(name, data):
    path = os.path.join('Golden', name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data.encode('cp1252'))


HEADER = ['This file was created with the Zarv Object Editing tool', '']
BANNER = ['###################', '     Model Data', '###################', '']

MODEL = ['[mesh]', 'house.z3d', '[interiorlight]', 'Light', '4', '255', '255', '200', '1', '-2', '2.5']

JUNCTION_SAVED = HEADER + [
    '[friendlyname]', 'Test junction', '',
    '[groups]', '2', 'Junctions', 'Test', '',
    '[fixed]', '',
    '[absheight]', '',
    '[traffic_lights_group]', '60', '',
    '[traffic_light]', 'North', '',
    '[phase]', '1', '12.5', '',
    '[phase]', '3', '0.100000001490116', '',
    '[approachdist]', '25', '',
    '[traffic_light]', 'East', '',
    '[phase]', '2', '30', '',
    '[traffic_light_stop]', '0', '12.0', '0', '',
    '[traffic_light_jump]', '1', '40.5', '1', '0.0', '',
    '[splinehelper]', 'Splines\\a.sli', '1', '2', '3', '90', '0', '0', '',
    '[path]', '0', '-5', '0', '0', '0', '10', '0', '0', '0', '3.5', '0', '1', '',
    '[use_traffic_light]', '0', '',
    '[path]', '-5', '0', '0.25', '90', '-7.5', '7.5', '0.5', '-0.5', '1', '2', '2', '2', '',
    '[blockpath]', '0', '1', '',
    '[crossingproblem]', '',
    '[model]', 'house.cfg',
]

EMBEDDED_SAVED = HEADER + [
    '[complexity]', '2', '',
    '[rendertype]', 'surface', '',
    '[LightMapMapping]', '',
    '[NightMapMode]', '2', '',
    '[fixed]', '',
    '[collision_mesh]', 'collision\\house_col.x', '',
    '[nocollision]', '',
    '[surface]', '',
] + BANNER

MODELFILE_SAVED = HEADER + [
    '[friendlyname]', 'Kiosk', '',
    '[onlyeditor]', '',
    '[rendertype]', '1', '',
    '[nomaplighting]', '',
    '[nocollision]', '',
    '[model]', 'house.cfg',
]

BUSSTOP = [
    'Test bus stop: a shelter with a cabin and a walking network',
    '',
    '[busstop]',
    '[friendlyname]',
    'Test stop',
    '[groups]',
    '1',
    'Stops',
    '[varnamelist]',
    '1',
    'script\\varlist.txt',
    '[constfile]',
    '1',
    'script\\const.txt',
    '[script]',
    '1',
    'script\\stop.osc',
    '[sound]',
    'sound\\sound.cfg',
    '[paths]',
    'paths.txt',
    '[passengercabin]',
    'cabin.txt',
    '-<DISABLED>-',
    '[onlyeditor]',
    '-<ENABLED>-',
    '[model]',
    'house.cfg',
    '[mass]',
    '2000',
    '[momentofintertia]',
    '10',
    '20',
    '30',
    '[cog]',
    '1',
    '2',
    '3',
    '[boundingbox]',
    '4',
    '6',
    '8',
    '0',
    '0',
    '4',
    '[add_camera_reflexion]',
    '0', '0', '1', '5', '60', '45', '10',
    '[maplight]',
    '1', '2', '3', '0.5', '0.5', '0.5', '10',
    '[new_attachment]',
    'attach_trans',
    '1', '2', '3',
    'attach_rot_z',
    '90',
    '[crashmode_pole]',
    '1',
    '2',
    '[absheight] ',
]
BUSSTOP_SAVED = HEADER + ['[friendlyname]', 'Test stop', '', '[groups]', '1', 'Stops', '', '[model]', 'house.cfg']

TREE = [
    'A tree with its model in this file',
    '[tree]',
    'leaves.bmp',
    '4',
    '8',
    '0.5',
    '1',
    '[rendertype]',
    '2',
    '[complexity]',
    '7',
    '[groups]',
    '0',
] + ['comment between the blocks'] + MODEL
TREE_SAVED = HEADER + ['[complexity]', '3', ''] + BANNER

# Objects and models that must fail to load, each with what its report names.
BROKEN = {
    'broken_number.sco': ['[model]', 'house.cfg', '[complexity]', 'two'],
    'broken_camera.sco': ['[model]', 'house.cfg', '[add_camera_reflexion]', '1', '2', '3', '10', 'wide', '0', '-10'],
    'broken_script.sco': ['[model]', 'house.cfg', '[script]', '1', 'script\\broken.osc'],
    'broken_script_number.sco': ['[model]', 'house.cfg', '[script]', '1', 'script\\broken_number.osc'],
    'broken_model.sco': ['[model]', 'broken.cfg'],
    'broken_model_missing.sco': ['[model]', 'missing.cfg'],
    'broken.cfg': ['A model with a bad number', '[mesh]', 'house.z3d', '[detail_factor]', 'high'],
    'broken_cut.cfg': ['A model cut off inside a keyword', '[mesh]', 'house.z3d', '[VFDmaxmin]', '1', '2'],
    'broken_texchanges.cfg': ['[texchanges]', 'broken_changes.txt', '[mesh]', 'house.z3d'],
    'broken_changes.txt': ['[newtexchangemaster]', 'wall.bmp', 'Light', '[entries]', 'many'],
    'broken_texchanges_missing.cfg': ['[texchanges]', 'missing.txt', '[mesh]', 'house.z3d'],
    'script/broken.osc': ['{frame}', '1 {endif}', '{end}'],
    'script/broken_number.osc': ['{frame}', '1,5', '{end}'],
}

PATHS = ['Walking network', '[pathpnt]', '0', '0', '0', '[pathpnt]', '1', '-2', '0.5', '[pathlink]', '0', '1']
CABIN = ['[entry]', '0', '[exit]', '1', '[passpos]', '1', '-2', '0.5', '0.4', '90']


def main():
    shutil.rmtree('Golden', ignore_errors=True)
    write('house.cfg', crlf(['House model of the scenery tests'] + MODEL))
    write('junction.sco', crlf(JUNCTION_SAVED))
    # The model text is kept with a line break before each line: the file ends without one.
    write('embedded.sco', crlf(EMBEDDED_SAVED) + crlf([''] + MODEL, end=False))
    write('modelfile.sco', crlf(MODELFILE_SAVED))
    write('busstop.sco', crlf(BUSSTOP))
    write('busstop.saved.sco', crlf(BUSSTOP_SAVED))
    write('tree.sco', crlf(TREE))
    write('tree.saved.sco', crlf(TREE_SAVED) + crlf([''] + MODEL, end=False))
    write('paths.txt', crlf(PATHS))
    write('cabin.txt', crlf(CABIN))
    write('bad_paths.txt', crlf(['[pathpnt]', '0', 'x', '0']))
    write('script/varlist.txt', crlf(['Light', 'Counter']))
    write('script/const.txt', crlf(['[const]', 'Step', '2']))
    write('script/stop.osc', crlf(["' counts the frames", '{frame}', "(L.L.Counter) (C.L.Step) + (S.L.Counter)", '{end}']))
    for name, lines in BROKEN.items():
        write(name, crlf(lines))
    write('texture/wall.bmp', 'BM')
    os.makedirs('Golden/model', exist_ok=True)
    shutil.copy('../../../model/testdata/Sceneryobjects/Test/model/house.z3d', 'Golden/model/house.z3d')


if __name__ == '__main__':
    main()

A tree with its model in this file
[tree]
leaves.bmp
4
8
0.5
1
[rendertype]
2
[complexity]
7
[groups]
0
comment between the blocks
[mesh]
house.z3d
[interiorlight]
Light
4
255
255
200
1
-2
2.5

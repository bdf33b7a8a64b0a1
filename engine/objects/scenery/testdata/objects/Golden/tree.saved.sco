This file was created with the Zarv Object Editing tool

[complexity]
3

###################
     Model Data
###################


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
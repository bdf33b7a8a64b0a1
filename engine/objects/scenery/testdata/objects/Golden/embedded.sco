This file was created with the Zarv Object Editing tool

[complexity]
2

[rendertype]
surface

[LightMapMapping]

[NightMapMode]
2

[fixed]

[collision_mesh]
collision\house_col.x

[nocollision]

[surface]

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
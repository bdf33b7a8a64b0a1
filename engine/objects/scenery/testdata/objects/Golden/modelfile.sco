This file was created with the Zarv Object Editing tool

[friendlyname]
Kiosk

[onlyeditor]

[rendertype]
1

[nomaplighting]

[nocollision]

[model]
house.cfg

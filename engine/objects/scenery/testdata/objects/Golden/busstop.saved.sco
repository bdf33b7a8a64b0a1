This file was created with the Zarv Object Editing tool

[friendlyname]
Test stop

[groups]
1
Stops

[model]
house.cfg

This file was created with the Zarv Object Editing tool

[friendlyname]
Test junction

[groups]
2
Junctions
Test

[fixed]

[absheight]

[traffic_lights_group]
60

[traffic_light]
North

[phase]
1
12.5

[phase]
3
0.100000001490116

[approachdist]
25

[traffic_light]
East

[phase]
2
30

[traffic_light_stop]
0
12.0
0

[traffic_light_jump]
1
40.5
1
0.0

[splinehelper]
Splines\a.sli
1
2
3
90
0
0

[path]
0
-5
0
0
0
10
0
0
0
3.5
0
1

[use_traffic_light]
0

[path]
-5
0
0.25
90
-7.5
7.5
0.5
-0.5
1
2
2
2

[blockpath]
0
1

[crossingproblem]

[model]
house.cfg

Zarv demo junction, unsafe: five small crossings side by side, each with one thing the
junction safety check of ZarvObjEdit --check finds (west to east): two streams green
together, too short a time between one green and the next, crossing paths with no light
and no one giving way, a left turn green with the oncoming stream that gives way to it
(permitted) on a light with no amber, and a light that never turns green.

[friendlyname]
Zarv demo junction (unsafe programme)

[groups]
2
Zarv Demo
Junctions

[fixed]

[traffic_lights_group]
60

[traffic_light]
A north

[phase]
6
20

[phase]
9
3

[phase]
0
35

[phase]
3
2

[traffic_light]
A east

[phase]
0
8

[phase]
3
2

[phase]
6
20

[phase]
9
3

[phase]
0
27

[traffic_light]
B north

[phase]
6
20

[phase]
9
3

[phase]
0
35

[phase]
3
2

[traffic_light]
B east

[phase]
0
20

[phase]
3
2

[phase]
6
20

[phase]
9
3

[phase]
0
15

[traffic_light]
D both, no amber

[phase]
6
30

[phase]
0
30

[traffic_light]
E closed

[phase]
0
60

A: green together (error)

[path]
-60
-15
0
0
0
30
0
0
0
3.5
0
0

[use_traffic_light]
0

[path]
-75
0
0
90
0
30
0
0
0
3.5
0
0

[use_traffic_light]
1

B: east turns green 2 s after north ends, 3.7 s are needed (warning)

[path]
-20
-15
0
0
0
30
0
0
0
3.5
0
0

[use_traffic_light]
2

[path]
-35
0
0
90
0
30
0
0
0
3.5
0
0

[use_traffic_light]
3

C: no lights and no one gives way (warning)

[path]
20
-15
0
0
0
30
0
0
0
3.5
0
0

[path]
5
0
0
90
0
30
0
0
0
3.5
0
0

D: both on one light, path 7 gives way to path 6 (information); the light has no amber (warning)

[path]
60
-15
0
0
0
30
0
0
0
3.5
0
0

[use_traffic_light]
4

[path]
45
0
0
90
0
30
0
0
0
3.5
0
0

[use_traffic_light]
4

[blockpath]
6
0

E: a light that is never green (warning)

[path]
100
-15
0
0
0
30
0
0
0
3.5
0
0

[use_traffic_light]
5

[model]
model\junction.cfg
Zarv demo junction: the two-lane road (east-west) crosses the road with the grass
middle (north-south). Paths for cars, people and a tram line; one traffic-light
programme for the two directions; the streets join as spline templates.

[friendlyname]
Zarv demo junction

[groups]
2
Zarv Demo
Junctions

[fixed]

[traffic_lights_group]
70

[traffic_light]
North-South

[phase]
0
30

[phase]
3
2

[phase]
6
26

[phase]
9
3

[phase]
0
9

[approachdist]
25

[traffic_light]
East-West

[phase]
6
24

[phase]
9
3

[phase]
0
39

[phase]
3
4

[traffic_light_stop]
0
20.0
1

[traffic_light_jump]
1
10.0
1
24.0

[splinehelper]
Splines\Zarv_Demo\two_lane_road.sli
10
0
0
90
0
0

[splinehelper]
Splines\Zarv_Demo\two_lane_road.sli
-10
0
0
270
0
0

[splinehelper]
Splines\Zarv_Demo\grass_middle_road.sli
0
0
10
0
0
0

[splinehelper]
Splines\Zarv_Demo\grass_middle_road.sli
0
0
-10
180
0
0

Cars, straight on

[path]
-10
-1.75
0
90
0
20
0
0
0
3.5
0
0

[use_traffic_light]
1

[blockpath]
11
0

[path]
10
1.75
0
270
0
20
0
0
0
3.5
0
0

[use_traffic_light]
1

[blockpath]
11
0

[path]
3.25
-10
0
0
0
20
0
0
0
3.5
0
0

[use_traffic_light]
0

[blockpath]
10
0

[path]
-3.25
10
0
180
0
20
0
0
0
3.5
0
0

[use_traffic_light]
0

[blockpath]
10
0

Cars, south to east (right turn)

[path]
3.25
-10
0
0
0
1.5
0
0
0
3.5
0
3

[use_traffic_light]
0

[path]
3.25
-8.5
0
0
6.75
10.6029
0
0
0
3.5
0
3

Cars, west to north (left turn)

[path]
-10
-1.75
0
90
0
1.5
0
0
0
3.5
0
2

[use_traffic_light]
1

[path]
-8.5
-1.75
0
90
-11.75
18.4571
0
0
0
3.5
0
2

[blockpath]
1
0

[blockpath]
10
0

[blockpath]
11
0

People: round the north-west corner and over two crossings

[path]
-10
4.75
0.15
90
-4
6.28318
0
0
1
2
2
0

[path]
-6
8.75
0.15
0
0
1.25
0
0
1
2
2
0

[path]
-6
7.5
0.15
90
0
12
0
0
1
2
2
0

[path]
-7.5
-4.75
0.15
0
0
9.5
0
0
1
2
2
0

A tram line along the grass middle, in two pieces that join at the centre

[path]
0
-10
0
0
0
10
0
0
2
1.435
2
0

[use_traffic_light]
0

[path]
0
0
0
0
0
10
0
0
2
1.435
2
0

[use_traffic_light]
0

[blockpath]
10
0

[model]
model\junction.cfg

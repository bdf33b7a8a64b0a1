[model]
house.cfg
[script]
1
script\broken.osc

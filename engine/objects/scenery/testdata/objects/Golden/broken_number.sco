[model]
house.cfg
[complexity]
two

[model]
broken.cfg

[model]
missing.cfg

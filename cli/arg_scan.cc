// placeholder: the argument scan

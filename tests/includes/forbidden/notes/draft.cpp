// A file of no layer.

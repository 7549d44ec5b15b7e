"""The layout's rectangles and the model's constants, as the build writes them from the program's
own tables (tests/geometry.json in the build folder, named by CALDOVAN_GEOMETRY; ctest sets it).
"""
import json
import os


def load():
    path = os.environ.get("CALDOVAN_GEOMETRY")
    if not path:
        raise SystemExit("CALDOVAN_GEOMETRY names no file: run this through ctest, or set it to "
                         "tests/geometry.json in the build folder")
    with open(path, encoding="utf-8") as f:
        return json.load(f)

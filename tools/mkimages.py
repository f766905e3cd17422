#!/usr/bin/env python3
"""Draws the package images of the application (resources/images/*.png).

Each module tools/images/<area>.py defines `images()`, answering a map from file name
(e.g. "sys_icon_default@2x.png") to an Image of tools/mkskin.py, drawn with its shapes.
The results are committed; the build does not run this program. Run it again after
changing a drawing:

    python3 tools/mkimages.py              # writes into resources/images
    python3 tools/mkimages.py -o /tmp/x    # writes elsewhere

Python 3 standard library only.
"""

import argparse
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import mkskin  # noqa: E402

PROJECT_ROOT = os.path.dirname(HERE)
DEFAULT_OUTPUT = os.path.join(PROJECT_ROOT, "resources", "images")


def area_modules():
    folder = os.path.join(HERE, "images")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".py") and not name.startswith("_"):
            found = importlib.util.spec_from_file_location("kivimages_" + name[:-3], os.path.join(folder, name))
            module = importlib.util.module_from_spec(found)
            found.loader.exec_module(module)
            yield name[:-3], module


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-o", "--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args(argv)
    os.makedirs(args.output, exist_ok=True)
    seen = {}
    for area, module in area_modules():
        for file_name, image in sorted(module.images().items()):
            if file_name in seen:
                sys.exit("%s is drawn by both %s and %s" % (file_name, seen[file_name], area))
            seen[file_name] = area
            with open(os.path.join(args.output, file_name), "wb") as f:
                f.write(mkskin.png_bytes(image))
    print("wrote %d images under %s" % (len(seen), args.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())

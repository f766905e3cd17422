#!/usr/bin/env python3
"""Draws the package images of the tree pickers' pop-up: the close button ("close.png"),
the header's repeating background ("pop_header_bg.png") and the header's "up" button
("sys_tree_icon_up.png"). The results are committed under resources/images; the build
does not run this program. Run it again after changing a drawing:

    python3 tools/mkpickerimages.py              # writes into resources/images
    python3 tools/mkpickerimages.py -o /tmp/x    # writes elsewhere

Python 3 standard library only; the drawing helpers are the skin images' (mkskin.py).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkskin  # noqa: E402
from mkskin import Image, WHITE, circle, mix, outline, polyline, ring, segment  # noqa: E402

DEFAULT_OUTPUT = os.path.join(mkskin.PROJECT_ROOT, "resources", "images")

DARK = (52, 58, 68)
HEADER_TOP, HEADER_BOTTOM = (70, 132, 206), (28, 84, 156)


def close_button():
    """22 x 22: a dark disc with a white rim and a white cross."""
    img = Image(22, 22)
    img.shape(circle(11, 11, 10.2), WHITE)
    img.shape(circle(11, 11, 8.6), DARK)
    img.shape(segment(7.5, 7.5, 14.5, 14.5, 2.2), WHITE)
    img.shape(segment(14.5, 7.5, 7.5, 14.5, 2.2), WHITE)
    return img


def header_background():
    """8 x 30, repeated across the header: a blue gradient with a light top line."""
    img = Image(8, 30)
    img.vertical_gradient(HEADER_TOP, HEADER_BOTTOM)
    img.hline(0, mix(HEADER_TOP, WHITE, 0.45))
    return img


def up_button():
    """20 x 20: a white ring holding an arrow that points up."""
    img = Image(20, 20)
    img.shape(ring(10, 10, 8.2, 1.5), WHITE)
    img.shape(segment(10, 14.5, 10, 6, 1.9), WHITE)
    img.shape(polyline([(6.2, 9.6), (10, 5.6), (13.8, 9.6)], 1.9), WHITE)
    return img


IMAGES = {
    "close.png": close_button,
    "pop_header_bg.png": header_background,
    "sys_tree_icon_up.png": up_button,
}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-o", "--output", default=DEFAULT_OUTPUT,
                        help="folder to write into (default: resources/images)")
    args = parser.parse_args(argv)
    os.makedirs(args.output, exist_ok=True)
    for name, draw in sorted(IMAGES.items()):
        with open(os.path.join(args.output, name), "wb") as f:
            f.write(mkskin.png_bytes(draw()))
    print("wrote %d images under %s" % (len(IMAGES), args.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Draws the application's own images (those that do not change with the skin) into
resources/images, at twice their size in points ("@2x"). The results are committed; the
build does not run this program. Run it again after changing a drawing:

    python3 tools/mkimages.py              # writes into resources/images
    python3 tools/mkimages.py -o /tmp/x    # writes elsewhere

It reuses the PNG writer and the shapes of tools/mkskin.py (Python 3 standard library only).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkskin  # noqa: E402
from mkskin import Image, circle, mix, outline, polyline, rounded_rect, segment  # noqa: E402

PROJECT_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(PROJECT_ROOT, "resources", "images")
WHITE = (255, 255, 255)
BORDER = (176, 184, 194)
GREY = (110, 118, 128)


def text_field_background():
    """The login form's input field: white, rounded, a thin grey border (256 x 38 points)."""
    w, h = 512, 76
    img = Image(w, h)
    body = rounded_rect(1, 1, w - 1, h - 1, 10)
    img.shape(body, WHITE)
    img.shape(outline(body, 2.0), BORDER)
    return img


def input_select():
    """The drop-down button of the remembered users: a rounded grey square with a
    downward chevron (30 x 30 points)."""
    w = h = 60
    img = Image(w, h)
    body = rounded_rect(2, 2, w - 2, h - 2, 10)
    img.shape(body, mix(WHITE, BORDER, 0.25))
    img.shape(outline(body, 2.0), BORDER)
    img.shape(polyline([(19, 25), (30, 36), (41, 25)], 5), GREY)
    return img


def delete_mark():
    """The delete button of a drop-down row: a red disc with a white cross (16 x 16 points)."""
    w = h = 32
    img = Image(w, h)
    img.shape(circle(16, 16, 15), (214, 60, 52))
    img.shape(segment(10.5, 10.5, 21.5, 21.5, 3.6), WHITE)
    img.shape(segment(21.5, 10.5, 10.5, 21.5, 3.6), WHITE)
    return img


IMAGES = {
    "login_text_bg@2x.png": text_field_background,
    "sys_login_input_select@2x.png": input_select,
    "sys_delete@2x.png": delete_mark,
}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-o", "--output", default=DEFAULT_OUTPUT,
                        help="the images folder (default: resources/images)")
    args = parser.parse_args(argv)
    os.makedirs(args.output, exist_ok=True)
    total = 0
    for name, draw in sorted(IMAGES.items()):
        data = mkskin.png_bytes(draw())
        with open(os.path.join(args.output, name), "wb") as f:
            f.write(data)
        total += len(data)
    print("wrote %d bytes of images under %s" % (total, args.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())

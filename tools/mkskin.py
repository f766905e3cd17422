#!/usr/bin/env python3
"""Draws the images of the skins that ship with the client.

Each skin has a folder resources/skins/<skinKey>/ holding its skin file (skin.xml, kept by
hand) and the PNG images that the file names. This program draws those images from a few
colours per skin: simple shapes, smooth edges, nothing else. The results are committed;
the build does not run this program. Run it again after changing a drawing:

    python3 tools/mkskin.py              # writes into resources/skins
    python3 tools/mkskin.py -o /tmp/x    # writes elsewhere

The same program always writes the same bytes. Python 3 standard library only (zlib and
struct make the PNG files).
"""

import argparse
import math
import os
import struct
import sys
import zlib

PROJECT_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(PROJECT_ROOT, "resources", "skins")


# ---------------------------------------------------------------------------------------
# PNG writing


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(row, prev, bpp):
    """The row filtered with each of the five PNG filters; the one whose bytes, read as
    signed values, sum smallest (the usual heuristic)."""
    n = len(row)
    candidates = []
    candidates.append((0, bytes(row)))
    candidates.append((1, bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(n))))
    candidates.append((2, bytes((row[i] - prev[i]) & 0xFF for i in range(n))))
    candidates.append((3, bytes((row[i] - (((row[i - bpp] if i >= bpp else 0) + prev[i]) >> 1)) & 0xFF
                                for i in range(n))))
    candidates.append((4, bytes((row[i] - _paeth(row[i - bpp] if i >= bpp else 0, prev[i],
                                                 prev[i - bpp] if i >= bpp else 0)) & 0xFF
                                for i in range(n))))

    def cost(data):
        return sum(b if b < 128 else 256 - b for b in data)

    kind, data = min(candidates, key=lambda c: (cost(c[1]), c[0]))
    return bytes([kind]) + data


def png_bytes(image):
    """PNG bytes of an Image: RGB when every pixel is opaque, else RGBA."""
    opaque = all(p[3] == 255 for p in image.pixels)
    bpp = 3 if opaque else 4
    raw = bytearray()
    prev = bytes(image.width * bpp)
    for y in range(image.height):
        row = bytearray()
        for x in range(image.width):
            r, g, b, a = image.pixels[y * image.width + x]
            row.extend((r, g, b) if opaque else (r, g, b, a))
        raw.extend(_filter_row(row, prev, bpp))
        prev = bytes(row)
    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 2 if opaque else 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


# ---------------------------------------------------------------------------------------
# Drawing: shapes given by signed distance (negative inside), edges smoothed over one pixel


def _clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(c1, c2, t):
    return tuple(round(a + (b - a) * t) for a, b in zip(c1, c2))


class Image:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [tuple(fill)] * (width * height)

    def blend(self, x, y, colour, coverage):
        """Source-over of an opaque or translucent colour at that coverage."""
        if coverage <= 0:
            return
        r, g, b = colour[:3]
        a = (colour[3] / 255.0 if len(colour) > 3 else 1.0) * coverage
        dr, dg, db, da = self.pixels[y * self.width + x]
        da /= 255.0
        out_a = a + da * (1 - a)
        if out_a <= 0:
            return

        def ch(s, d):
            return round((s * a + d * da * (1 - a)) / out_a)

        self.pixels[y * self.width + x] = (ch(r, dr), ch(g, dg), ch(b, db), round(out_a * 255))

    def shape(self, distance, colour, box=None):
        """Paints every pixel by the coverage of the shape whose signed distance at a
        pixel centre is distance(x, y)."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for y in range(max(0, int(y0) - 1), min(self.height, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(x0) - 1), min(self.width, int(math.ceil(x1)) + 1)):
                self.blend(x, y, colour, _clamp(0.5 - distance(x + 0.5, y + 0.5)))

    def vertical_gradient(self, top, bottom, y0=0, y1=None):
        y1 = self.height if y1 is None else y1
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = mix(top, bottom, t) + (255,)
            for x in range(self.width):
                self.pixels[y * self.width + x] = c

    def hline(self, y, colour):
        for x in range(self.width):
            self.blend(x, y, colour, 1.0)


def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2.0


def arc(cx, cy, r, width, start, end):
    """A ring between two angles (degrees, 0 to the right, counter-clockwise, y up), with
    round ends."""
    a0, a1 = math.radians(start), math.radians(end)
    ends = [(cx + r * math.cos(a), cy - r * math.sin(a)) for a in (a0, a1)]

    def d(x, y):
        ang = math.atan2(cy - y, x - cx)
        if a0 <= ang <= a1:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2.0
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2.0
    return d


def segment(ax, ay, bx, by, width):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = _clamp((px * vx + py * vy) / (vx * vx + vy * vy))
        return math.hypot(px - vx * t, py - vy * t) - width / 2.0
    return d


def polyline(points, width):
    parts = [segment(a[0], a[1], b[0], b[1], width) for a, b in zip(points, points[1:])]
    return lambda x, y: min(p(x, y) for p in parts)


def outline(distance, width):
    return lambda x, y: abs(distance(x, y) + width / 2.0) - width / 2.0


# ---------------------------------------------------------------------------------------
# The skins


WHITE = (255, 255, 255)


class Palette:
    def __init__(self, primary, dark, light, page_top, page_bottom, accent):
        self.primary, self.dark, self.light = primary, dark, light
        self.page_top, self.page_bottom, self.accent = page_top, page_bottom, accent


SKINS = {
    # The classic look: operator blue.
    "default": Palette(primary=(33, 112, 201), dark=(20, 78, 150), light=(120, 176, 236),
                       page_top=(240, 245, 251), page_bottom=(218, 229, 242), accent=(255, 158, 44)),
    # The second shipped skin: fresh green.
    "fresh": Palette(primary=(38, 158, 96), dark=(22, 112, 66), light=(124, 210, 160),
                     page_top=(241, 250, 244), page_bottom=(215, 238, 224), accent=(250, 196, 52)),
}


def background(p):
    img = Image(320, 480)
    img.vertical_gradient(p.page_top, p.page_bottom)
    return img


def bar(p, height, top, bottom, line):
    img = Image(320, height)
    img.vertical_gradient(top, bottom)
    img.hline(height - 1, line)
    return img


def tab_bar(p):
    img = Image(320, 49)
    img.vertical_gradient(mix(p.dark, (0, 0, 0), 0.05), mix(p.dark, (0, 0, 0), 0.35))
    img.hline(0, p.light)
    return img


def button(p, width, height, radius, top, bottom, border):
    img = Image(width, height)
    body = rounded_rect(0.5, 0.5, width - 0.5, height - 0.5, radius)
    for y in range(height):
        colour = mix(top, bottom, y / max(1, height - 1))
        for x in range(width):
            img.blend(x, y, colour, _clamp(0.5 - body(x + 0.5, y + 0.5)))
    img.shape(outline(body, 1.0), border)
    return img


def back_button(p, pressed):
    top, bottom = (p.dark, mix(p.dark, (0, 0, 0), 0.3)) if pressed else (p.light, p.primary)
    img = button(p, 60, 32, 6, top, bottom, p.dark)
    img.shape(polyline([(16, 9), (9, 16), (16, 23)], 2.6), WHITE)
    return img


def right_item(p, pressed):
    top, bottom = (p.dark, mix(p.dark, (0, 0, 0), 0.3)) if pressed else (p.light, p.primary)
    return button(p, 50, 32, 6, top, bottom, p.dark)


def check_box(p, checked):
    img = Image(20, 20)
    box = rounded_rect(1.5, 1.5, 18.5, 18.5, 3.5)
    if checked:
        img.shape(box, p.primary)
        img.shape(polyline([(5.5, 10.5), (8.8, 13.8), (14.8, 6.5)], 2.4), WHITE)
    else:
        img.shape(box, WHITE)
        img.shape(outline(box, 1.4), (150, 158, 168))
    return img


def radio(p, checked):
    img = Image(20, 20)
    img.shape(circle(10, 10, 8.5), WHITE)
    img.shape(ring(10, 10, 7.8, 1.4), p.primary if checked else (150, 158, 168))
    if checked:
        img.shape(circle(10, 10, 4.2), p.primary)
    return img


def header(p, width, height):
    """The sign-in and splash header: a round badge with a signal mast and its waves,
    and three bars standing for the client's name."""
    img = Image(width, height)
    r = height * 0.42
    cx, cy = height * 0.5, height * 0.5
    img.shape(circle(cx, cy, r), p.primary)
    img.shape(ring(cx, cy, r - 2.5, 1.5), p.light)
    mast_top, mast_bottom = cy - r * 0.35, cy + r * 0.55
    img.shape(segment(cx, mast_top, cx - r * 0.25, mast_bottom, 2.4), WHITE)
    img.shape(segment(cx, mast_top, cx + r * 0.25, mast_bottom, 2.4), WHITE)
    img.shape(circle(cx, mast_top, 2.8), p.accent)
    for k, radius in enumerate((r * 0.28, r * 0.46)):
        img.shape(arc(cx, mast_top, radius, 2.0, 20, 70), WHITE)
        img.shape(arc(cx, mast_top, radius, 2.0, 110, 160), WHITE)
    x0 = height * 1.05
    for i, (w, h, colour) in enumerate(((width - x0 - 10, height * 0.2, p.primary),
                                        ((width - x0 - 10) * 0.7, height * 0.11, p.light),
                                        ((width - x0 - 10) * 0.45, height * 0.11, p.accent))):
        y = height * (0.22 + 0.26 * i)
        img.shape(rounded_rect(x0, y, x0 + w, y + h, h / 2.0), colour)
    return img


def preview(p):
    """The skin list's preview: a small screen in the skin's colours."""
    img = Image(110, 150)
    img.vertical_gradient(p.page_top, p.page_bottom)
    img.vertical_gradient(p.light, p.primary, 0, 20)
    img.vertical_gradient(mix(p.dark, (0, 0, 0), 0.05), mix(p.dark, (0, 0, 0), 0.35), 130, 150)
    for i in range(3):
        y = 32 + i * 30
        img.shape(rounded_rect(10, y, 100, y + 22, 4), WHITE)
        img.shape(circle(22, y + 11, 6), p.primary if i != 1 else p.accent)
        img.shape(rounded_rect(34, y + 8, 88 - i * 12, y + 14, 3), p.light)
    for i in range(4):
        img.shape(circle(20 + i * 23, 140, 4), p.light if i else WHITE)
    frame = rounded_rect(0.5, 0.5, 109.5, 149.5, 6)
    clipped = Image(110, 150)
    for y in range(150):
        for x in range(110):
            clipped.blend(x, y, img.pixels[y * 110 + x], _clamp(0.5 - frame(x + 0.5, y + 0.5)))
    clipped.shape(outline(frame, 1.0), p.dark)
    return clipped


def skin_images(p):
    """File name -> image, for every image the skin file names."""
    return {
        "skin_bg.png": background(p),
        "skin_nav_bg.png": bar(p, 44, p.light, p.primary, p.dark),
        "skin_nav_bg_ios7.png": bar(p, 64, p.primary, p.primary, p.dark),
        "skin_toolbar_bg.png": bar(p, 44, mix(p.light, WHITE, 0.3), p.light, p.primary),
        "skin_tab_bg.png": tab_bar(p),
        "skin_login_header.png": header(p, 240, 90),
        "skin_loading_header.png": header(p, 260, 100),
        "skin_back_btn.png": back_button(p, False),
        "skin_back_btn_selected.png": back_button(p, True),
        "skin_right_item.png": right_item(p, False),
        "skin_right_item_selected.png": right_item(p, True),
        "skin_checkbox_checked.png": check_box(p, True),
        "skin_checkbox_unchecked.png": check_box(p, False),
        "skin_radio_checked.png": radio(p, True),
        "skin_radio_unchecked.png": radio(p, False),
        "skin_common_btn.png": button(p, 60, 30, 5, p.light, p.primary, p.dark),
        "skin_common_long_btn.png": button(p, 250, 30, 5, p.light, p.primary, p.dark),
        "skin_login_btn.png": button(p, 240, 40, 6, mix(p.accent, WHITE, 0.25), p.accent,
                                     mix(p.accent, (0, 0, 0), 0.25)),
        "skin_logo.png": preview(p),
    }


def write_skins(output):
    written = 0
    for key, palette in sorted(SKINS.items()):
        folder = os.path.join(output, key)
        os.makedirs(folder, exist_ok=True)
        for name, image in sorted(skin_images(palette).items()):
            with open(os.path.join(folder, name), "wb") as f:
                data = png_bytes(image)
                f.write(data)
                written += len(data)
    return written


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-o", "--output", default=DEFAULT_OUTPUT,
                        help="folder of the skin folders (default: resources/skins)")
    args = parser.parse_args(argv)
    total = write_skins(args.output)
    print("wrote %d bytes of skin images under %s" % (total, args.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())

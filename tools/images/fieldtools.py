"""Images of the field tools: the audio recorder's level bar and the knowledge base's
board placeholder."""

import mkskin
from mkskin import Image, circle, rounded_rect


def soundbar_mono():
    # The level bar, 238 x 45 points: segments going from green through yellow to red;
    # the meter shows its left part in proportion to the level.
    w, h = 476, 90
    img = Image(w, h)
    green, yellow, red = (46, 184, 76), (240, 200, 40), (222, 52, 40)
    seg, gap = 14, 4
    x = 0
    while x < w:
        t = (x + seg / 2.0) / w
        colour = mkskin.mix(green, yellow, t / 0.7) if t < 0.7 else mkskin.mix(yellow, red, (t - 0.7) / 0.3)
        img.shape(rounded_rect(x, 8, min(w, x + seg), h - 8, 3), colour + (255,), box=(x, 0, x + seg + 1, h))
        x += seg + gap
    return img


def knowledge_base_placeholder():
    # A board without a picture of its own, 40 points: an open book on a blue tile.
    img = Image(80, 80)
    img.shape(rounded_rect(2, 2, 78, 78, 12), (52, 120, 200, 255))
    white = (255, 255, 255, 255)
    img.shape(rounded_rect(16, 22, 39, 60, 3), white)
    img.shape(rounded_rect(41, 22, 64, 60, 3), white)
    for y in (31, 39, 47):
        img.shape(rounded_rect(20, y, 35, y + 2, 1), (52, 120, 200, 200))
        img.shape(rounded_rect(45, y, 60, y + 2, 1), (52, 120, 200, 200))
    img.shape(circle(40, 62, 3), white)
    return img


def images():
    return {
        "soundbar_mono@2x.png": soundbar_mono(),
        "knowledge_base_placeholder@2x.png": knowledge_base_placeholder(),
    }

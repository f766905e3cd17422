"""The settings screens: the row icon of the manual refresh, the settings table's
background, and the frames of the chosen and the other skins."""

from mkskin import Image, WHITE, arc, mix, outline, polyline, rounded_rect

BLUE = (46, 112, 196)
LIGHT = (196, 204, 214)


def data_update_icon():
    """A blue rounded square with a white circular arrow (36 x 36 points)."""
    w = h = 72
    img = Image(w, h)
    img.shape(rounded_rect(3, 3, w - 3, h - 3, 14), BLUE)
    img.shape(arc(36, 36, 18, 6, -150, 120), WHITE)
    # the arrow head at the end of the arc (120 degrees)
    img.shape(polyline([(33, 25), (21.8, 23.4), (26, 12.8)], 6), WHITE)
    return img


def refresh_button():
    """The refresh button of the navigation bar: a white circular arrow on nothing
    (24 x 24 points)."""
    w = h = 48
    img = Image(w, h)
    img.shape(arc(24, 24, 16, 5, -150, 120), WHITE)
    # the head: a chevron at the arc's end (120 degrees), along its direction
    img.shape(polyline([(21.6, 13.8), (11.7, 12.6), (15.6, 3.4)], 5), WHITE)
    return img


def background():
    """The settings table's page: a pale blue-grey gradient (320 x 568 points)."""
    img = Image(640, 1136)
    img.vertical_gradient((236, 241, 247), (214, 222, 232))
    return img


def frame(chosen):
    """The frame around a skin's preview (110 x 174 points): a thick blue rounded
    frame for the skin in use, a thin grey one for the others."""
    w, h = 220, 348
    img = Image(w, h)
    body = rounded_rect(2, 2, w - 2, h - 2, 16)
    if chosen:
        img.shape(body, mix(WHITE, BLUE, 0.12) + (255,))
        img.shape(outline(body, 6.0), BLUE)
    else:
        img.shape(body, (255, 255, 255, 160))
        img.shape(outline(body, 2.0), LIGHT)
    return img


def images():
    return {
        "dataupdate_list_icon@2x.png": data_update_icon(),
        "background@2x.png": background(),
        "dataupdate_refresh@2x.png": refresh_button(),
        "kuang@2x.png": frame(True),
        "unselected_kuang@2x.png": frame(False),
    }

"""The tree pickers' pop-up: the close button, the header's repeating background and the
header's "up" button."""

from mkskin import Image, WHITE, circle, mix, polyline, ring, segment

DARK = (52, 58, 68)
HEADER_TOP, HEADER_BOTTOM = (70, 132, 206), (28, 84, 156)


def close_button():
    """22 x 22 points: a dark disc with a white rim and a white cross."""
    img = Image(44, 44)
    img.shape(circle(22, 22, 20.4), WHITE)
    img.shape(circle(22, 22, 17.2), DARK)
    img.shape(segment(15, 15, 29, 29, 4.4), WHITE)
    img.shape(segment(29, 15, 15, 29, 4.4), WHITE)
    return img


def header_background():
    """8 x 30 points, repeated across the header: a blue gradient under a light line."""
    img = Image(16, 60)
    img.vertical_gradient(HEADER_TOP, HEADER_BOTTOM)
    img.hline(0, mix(HEADER_TOP, WHITE, 0.45))
    img.hline(1, mix(HEADER_TOP, WHITE, 0.45))
    return img


def up_button():
    """20 x 20 points: a white ring holding an arrow that points up."""
    img = Image(40, 40)
    img.shape(ring(20, 20, 16.4, 3.0), WHITE)
    img.shape(segment(20, 29, 20, 12, 3.8), WHITE)
    img.shape(polyline([(12.4, 19.2), (20, 11.2), (27.6, 19.2)], 3.8), WHITE)
    return img


def images():
    return {
        "close@2x.png": close_button(),
        "pop_header_bg@2x.png": header_background(),
        "sys_tree_icon_up@2x.png": up_button(),
    }

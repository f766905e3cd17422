"""Images of the network-fault bills: the status icons of a list row (hung up, warning time
passed, deadline passed; 33 x 16 points), the left image of a row (accepted or waiting;
33 x 33 points), the icons of the detail's menu entries that the menus name ("menu_accept",
"menu_revert", "menu_feedback"; 40 x 40 points) and the module's home icon "icon_netbill"
(78 x 78 points, as the other home icons)."""

import mkskin
from mkskin import Image, circle, polyline, ring, segment

WHITE = (255, 255, 255, 255)


def pill(colour):
    img = Image(66, 32)
    img.shape(mkskin.rounded_rect(1, 1, 65, 31, 15), colour)
    return img


def hung_up():
    # Grey-blue pill with a pause sign.
    img = pill((96, 125, 160, 255))
    img.shape(mkskin.rounded_rect(26, 8, 31, 24, 2), WHITE)
    img.shape(mkskin.rounded_rect(35, 8, 40, 24, 2), WHITE)
    return img


def warning():
    # Amber pill with an exclamation mark.
    img = pill((240, 160, 20, 255))
    img.shape(segment(33, 8, 33, 18, 4.5), WHITE)
    img.shape(circle(33, 24, 2.6), WHITE)
    return img


def overdue():
    # Red pill with a clock.
    img = pill((214, 52, 52, 255))
    img.shape(ring(33, 16, 9, 2.6), WHITE)
    img.shape(polyline([(33, 10), (33, 16), (38, 19)], 2.6), WHITE)
    return img


def accepted():
    # Green disc with a check mark.
    img = Image(66, 66)
    img.shape(circle(33, 33, 22), (46, 160, 80, 255))
    img.shape(polyline([(22, 34), (30, 42), (44, 25)], 5), WHITE)
    return img


def waiting():
    # Blue disc with an arrow into a tray: the task waits to be taken.
    img = Image(66, 66)
    img.shape(circle(33, 33, 22), (33, 112, 201, 255))
    img.shape(segment(33, 19, 33, 36, 4.5), WHITE)
    img.shape(polyline([(26, 30), (33, 37), (40, 30)], 4.5), WHITE)
    img.shape(polyline([(22, 38), (22, 45), (44, 45), (44, 38)], 4), WHITE)
    return img


def menu_disc(colour):
    img = Image(80, 80)
    img.shape(circle(40, 40, 34), colour)
    return img


def menu_accept():
    # Taking the task: a hand-over arrow into a tray.
    img = menu_disc((46, 160, 80, 255))
    img.shape(segment(40, 18, 40, 44, 6), WHITE)
    img.shape(polyline([(29, 34), (40, 45), (51, 34)], 6), WHITE)
    img.shape(polyline([(24, 46), (24, 57), (56, 57), (56, 46)], 5), WHITE)
    return img


def menu_revert():
    # Closing the task out: a check mark.
    img = menu_disc((33, 112, 201, 255))
    img.shape(polyline([(24, 41), (35, 52), (57, 29)], 7), WHITE)
    return img


def menu_feedback():
    # A note: a speech bubble with two lines.
    img = menu_disc((230, 126, 34, 255))
    img.shape(mkskin.rounded_rect(20, 22, 60, 50, 7), WHITE)
    img.shape(polyline([(30, 48), (28, 60), (42, 49)], 4), WHITE)
    img.shape(segment(28, 32, 52, 32, 3.5), (230, 126, 34, 255))
    img.shape(segment(28, 40, 46, 40, 3.5), (230, 126, 34, 255))
    return img


def icon_netbill():
    # The home square of the network faults: an alarm bolt on purple-blue.
    size = 156
    img = Image(size, size)
    body = mkskin.rounded_rect(6, 6, size - 6, size - 6, 25)
    colour = (72, 96, 196)
    img.shape(body, colour)
    img.shape(lambda x, y: max(body(x, y), y - size / 2.0), mkskin.mix(colour, (255, 255, 255), 0.12))
    img.shape(polyline([(88, 34), (62, 82), (92, 82), (68, 124)], 11), WHITE)
    return img


def images():
    # The row state icons sys_o0..sys_o5 are the opening module's drawing (shared by every list).
    return {"icrecive@2x.png": accepted(), "sys_icback@2x.png": waiting(),
            "menu_accept@2x.png": menu_accept(), "menu_revert@2x.png": menu_revert(),
            "menu_feedback@2x.png": menu_feedback(), "icon_netbill@2x.png": icon_netbill()}

"""The settings and system screens: the row icon of the manual refresh, the settings
table's background, the frames of the chosen and the other skins, and the icons of the
system menu's squares ("icon_<name>", 78 x 78 points: a coloured rounded square with a
white sign, as the home grid draws its own)."""

from mkskin import Image, WHITE, arc, circle, mix, outline, polyline, ring, rounded_rect, segment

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


ICON = 156  # 78 points at 2x


def square_icon(sign, colour):
    img = Image(ICON, ICON)
    body = rounded_rect(6, 6, ICON - 6, ICON - 6, 25)
    img.shape(body, colour)
    img.shape(lambda x, y: max(body(x, y), y - ICON / 2.0), mix(colour, WHITE, 0.12))
    for shape in sign(lambda v: v * ICON):
        img.shape(shape, WHITE)
    return img


# Signs in a unit square, scaled by u.
def sign_setting(u):
    # three sliders
    out = []
    for y, knob in ((.32, .62), (.5, .38), (.68, .55)):
        out.append(segment(u(.25), u(y), u(.75), u(y), u(.05)))
        out.append(circle(u(knob), u(y), u(.07)))
    return out


def sign_dataupdate(u):
    return [arc(u(.5), u(.5), u(.22), u(.08), -150, 120),
            polyline([(u(.49), u(.39)), (u(.33), u(.35)), (u(.39), u(.2))], u(.08))]


def sign_location(u):
    # a pin: a ring on a point
    return [ring(u(.5), u(.4), u(.14), u(.09)), polyline([(u(.37), u(.48)), (u(.5), u(.78)), (u(.63), u(.48))], u(.08))]


def sign_logupload(u):
    return [segment(u(.5), u(.64), u(.5), u(.26), u(.09)), polyline([(u(.34), u(.42)), (u(.5), u(.26)), (u(.66), u(.42))], u(.09)),
            segment(u(.28), u(.76), u(.72), u(.76), u(.08))]


def sign_password(u):
    body = rounded_rect(u(.28), u(.46), u(.72), u(.78), u(.05))
    return [body, arc(u(.5), u(.46), u(.14), u(.07), 0, 180)]


def sign_traffic(u):
    return [rounded_rect(u(.26), u(.56), u(.36), u(.76), u(.02)), rounded_rect(u(.45), u(.4), u(.55), u(.76), u(.02)),
            rounded_rect(u(.64), u(.26), u(.74), u(.76), u(.02))]


def sign_feedback(u):
    bubble = rounded_rect(u(.22), u(.26), u(.78), u(.62), u(.08))
    return [lambda x, y: abs(bubble(x, y) + u(.035)) - u(.035), polyline([(u(.36), u(.6)), (u(.32), u(.76)), (u(.5), u(.62))], u(.06)),
            circle(u(.37), u(.44), u(.04)), circle(u(.5), u(.44), u(.04)), circle(u(.63), u(.44), u(.04))]


SYSTEM_ICONS = {
    "icon_setting": (sign_setting, (96, 110, 130)),
    "icon_dataupdate": (sign_dataupdate, (46, 112, 196)),
    "icon_location": (sign_location, (214, 69, 65)),
    "icon_logupload": (sign_logupload, (39, 166, 99)),
    "icon_password": (sign_password, (230, 150, 34)),
    "icon_traffic": (sign_traffic, (22, 160, 160)),
    "icon_feedback": (sign_feedback, (125, 86, 178)),
}


def images():
    out = {name + "@2x.png": square_icon(sign, colour) for name, (sign, colour) in SYSTEM_ICONS.items()}
    return out | {
        "dataupdate_list_icon@2x.png": data_update_icon(),
        "background@2x.png": background(),
        "dataupdate_refresh@2x.png": refresh_button(),
        "kuang@2x.png": frame(True),
        "unselected_kuang@2x.png": frame(False),
    }

"""The squares of the second-level menus that no module draws with its screens
("icon_<name>", 78 x 78 points: a coloured rounded square with a white sign, as the
top-level ones) and the detail menu's "menu_dispatch" (40 x 40 points: a coloured disc
with a white sign, as the other detail menu entries)."""

from mkskin import Image, WHITE, arc, circle, mix, outline, polyline, rounded_rect, segment

ICON = 156  # 78 points at 2x


def both(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


# Each sign is drawn in a unit square (0..1) scaled to the image: a list of shapes,
# painted white in order.
def sign_userbill(u):
    # a customer: head and shoulders
    shoulders = both(circle(u(.5), u(.84), u(.27)), lambda x, y: y - u(.76))
    return [circle(u(.5), u(.36), u(.13)), shoulders]


def sign_openbill(u):
    # a new order: a sheet with a plus
    sheet = rounded_rect(u(.28), u(.22), u(.72), u(.78), u(.05))
    return [outline(sheet, u(.06)), segment(u(.5), u(.38), u(.5), u(.62), u(.08)),
            segment(u(.38), u(.5), u(.62), u(.5), u(.08))]


def sign_boards(u):
    # the boards: a list of three rows, each with its bullet
    shapes = []
    for y in (.32, .5, .68):
        shapes.append(circle(u(.3), u(y), u(.05)))
        shapes.append(segment(u(.42), u(y), u(.74), u(y), u(.08)))
    return shapes


def sign_portal(u):
    # the portal: a house with its door
    roof = polyline([(u(.22), u(.5)), (u(.5), u(.24)), (u(.78), u(.5))], u(.07))
    walls = rounded_rect(u(.31), u(.46), u(.69), u(.78), u(.03))
    door = rounded_rect(u(.44), u(.58), u(.56), u(.79), u(.02))
    return [roof, minus(walls, door)]


def sign_photo(u):
    # a camera: body, viewfinder bump, lens
    body = rounded_rect(u(.2), u(.34), u(.8), u(.74), u(.06))
    bump = rounded_rect(u(.38), u(.26), u(.6), u(.38), u(.03))
    lens = circle(u(.5), u(.54), u(.14))
    return [minus(body, lens), bump, circle(u(.5), u(.54), u(.07))]


def sign_sign(u):
    # a signature: a pen over a stroke of writing
    pen = segment(u(.44), u(.56), u(.72), u(.28), u(.09))
    tip = polyline([(u(.36), u(.64)), (u(.42), u(.58))], u(.05))
    scribble = polyline([(u(.2), u(.74)), (u(.3), u(.68)), (u(.38), u(.76)), (u(.48), u(.7)),
                         (u(.58), u(.76)), (u(.8), u(.76))], u(.045))
    return [pen, tip, scribble]


def sign_audio(u):
    # a microphone on its stand
    return [segment(u(.5), u(.28), u(.5), u(.48), u(.18)), arc(u(.5), u(.48), u(.2), u(.06), -180, 0),
            segment(u(.5), u(.68), u(.5), u(.78), u(.06)), segment(u(.38), u(.78), u(.62), u(.78), u(.06))]


def square_icon(sign, colour):
    img = Image(ICON, ICON)
    body = rounded_rect(6, 6, ICON - 6, ICON - 6, 25)
    img.shape(body, colour)
    # a lighter upper half, for a little depth
    img.shape(lambda x, y: max(body(x, y), y - ICON / 2.0), mix(colour, WHITE, 0.12))
    for shape in sign(lambda v: v * ICON):
        img.shape(shape, WHITE)
    return img


def menu_dispatch():
    # Handing the bill on: two arrows passing each other.
    colour = (125, 86, 178, 255)
    img = Image(80, 80)
    img.shape(circle(40, 40, 34), colour)
    img.shape(segment(22, 31, 56, 31, 5), WHITE)
    img.shape(polyline([(49, 23), (57, 31), (49, 39)], 5), WHITE)
    img.shape(segment(24, 49, 58, 49, 5), WHITE)
    img.shape(polyline([(31, 41), (23, 49), (31, 57)], 5), WHITE)
    return img


ICONS = {
    "icon_userbill": (sign_userbill, (230, 110, 60)),
    "icon_openbill": (sign_openbill, (46, 150, 196)),
    "icon_boards": (sign_boards, (46, 140, 90)),
    "icon_portal": (sign_portal, (40, 120, 170)),
    "icon_photo": (sign_photo, (52, 152, 219)),
    "icon_sign": (sign_sign, (142, 68, 173)),
    "icon_audio": (sign_audio, (211, 84, 70)),
}


def images():
    out = {name + "@2x.png": square_icon(sign, colour) for name, (sign, colour) in ICONS.items()}
    out["menu_dispatch@2x.png"] = menu_dispatch()
    return out

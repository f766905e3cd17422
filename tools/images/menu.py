"""The menu squares and tabs: the fallback icon "sys_icon_default", the icons of the
top-level menus ("icon_<name>", 78 x 78 points: a coloured rounded square with a white
sign), their tab images ("tabbar_icon_<name>", 30 x 30 points: the sign alone, white)
and the More tab's "icon_more"."""

from mkskin import Image, WHITE, arc, circle, mix, ring, rounded_rect, segment

ICON = 156  # 78 points at 2x
TAB = 60    # 30 points at 2x


# Each sign is drawn in a unit square (0..1) scaled to the image: a list of shapes.
def sign_default(u):
    return [rounded_rect(u(.28), u(.28), u(.46), u(.46), u(.03)), rounded_rect(u(.54), u(.28), u(.72), u(.46), u(.03)),
            rounded_rect(u(.28), u(.54), u(.46), u(.72), u(.03)), rounded_rect(u(.54), u(.54), u(.72), u(.72), u(.03))]


def sign_fault(u):
    return [segment(u(.5), u(.26), u(.5), u(.56), u(.11)), circle(u(.5), u(.73), u(.065))]


def sign_bnet(u):
    return [arc(u(.5), u(.7), u(.34), u(.09), 35, 145), arc(u(.5), u(.7), u(.2), u(.09), 35, 145),
            circle(u(.5), u(.7), u(.075))]


def sign_knowledge(u):
    return [rounded_rect(u(.22), u(.28), u(.47), u(.74), u(.03)), rounded_rect(u(.53), u(.28), u(.78), u(.74), u(.03))]


def sign_tools(u):
    return [segment(u(.5), u(.24), u(.5), u(.76), u(.12)), segment(u(.24), u(.5), u(.76), u(.5), u(.12))]


def sign_system(u):
    teeth = [segment(u(.5), u(.18), u(.5), u(.3), u(.1)), segment(u(.5), u(.7), u(.5), u(.82), u(.1)),
             segment(u(.18), u(.5), u(.3), u(.5), u(.1)), segment(u(.7), u(.5), u(.82), u(.5), u(.1))]
    return [ring(u(.5), u(.5), u(.2), u(.13))] + teeth


def sign_web(u):
    # the meridians: circles through the poles that bulge 0.12 either side of the axis
    return [ring(u(.5), u(.5), u(.27), u(.07)), segment(u(.23), u(.5), u(.77), u(.5), u(.05)),
            segment(u(.5), u(.23), u(.5), u(.77), u(.05)), arc(u(.256), u(.5), u(.364), u(.05), -48, 48),
            arc(u(.744), u(.5), u(.364), u(.05), 132, 180), arc(u(.744), u(.5), u(.364), u(.05), -180, -132)]


def sign_more(u):
    return [circle(u(.25), u(.5), u(.08)), circle(u(.5), u(.5), u(.08)), circle(u(.75), u(.5), u(.08))]


def icon(sign, colour):
    img = Image(ICON, ICON)
    body = rounded_rect(6, 6, ICON - 6, ICON - 6, 25)
    img.shape(body, colour)
    # a lighter upper half, for a little depth
    img.shape(lambda x, y: max(body(x, y), y - ICON / 2.0), mix(colour, WHITE, 0.12))
    for shape in sign(lambda v: v * ICON):
        img.shape(shape, WHITE)
    return img


def tab(sign):
    img = Image(TAB, TAB)
    for shape in sign(lambda v: v * TAB):
        img.shape(shape, WHITE)
    return img


MENUS = {
    "icon_faultbill": (sign_fault, (214, 69, 65)),
    "icon_bnetmain": (sign_bnet, (41, 128, 205)),
    "icon_knowledge": (sign_knowledge, (39, 166, 99)),
    "icon_tools": (sign_tools, (230, 126, 34)),
    "icon_system": (sign_system, (125, 86, 178)),
    "icon_web": (sign_web, (22, 160, 160)),
}


def images():
    out = {"sys_icon_default@2x.png": icon(sign_default, (130, 138, 150)), "icon_more@2x.png": tab(sign_more)}
    for name, (sign, colour) in MENUS.items():
        out[name + "@2x.png"] = icon(sign, colour)
        out["tabbar_" + name + "@2x.png"] = tab(sign)
    return out

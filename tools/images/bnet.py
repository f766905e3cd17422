"""Images of the broadband screens: the status pills and badges of a list row (33 x 16
points), the call icons of the four processing states and the row's arrow (33 x 33), the
tab image of the list's tab bar, the steps' sort mark, the date panel's button, the
four category images of the monitoring screen (72 x 72), the detail menu's entries that no
other module draws ("menu_request", "menu_response", "menu_camera"; 40 x 40 points, a
coloured disc with a white sign as the other detail menu entries) and the two home squares of
the broadband menu ("icon_bnetbill", "icon_bnetmonitor"; 78 x 78 points)."""

from mkskin import Image, WHITE, arc, circle, mix, polyline, ring, rounded_rect, segment

ORANGE = (235, 140, 30)
GREEN = (46, 160, 90)
GREY = (130, 136, 146)
RED = (214, 62, 58)
PURPLE = (130, 90, 190)
BLUE = (41, 128, 205)
TEAL = (22, 150, 150)


def pill(colour, sign):
    # 33 x 16 points: a rounded pill with a white sign in its middle.
    w, h = 66, 32
    img = Image(w, h)
    img.shape(rounded_rect(1, 1, w - 1, h - 1, 12), colour)
    for shape in sign(w, h):
        img.shape(shape, WHITE)
    return img


def sign_wait(w, h):  # an hourglass-like pair of strokes: waiting
    return [segment(w / 2 - 8, 8, w / 2 + 8, h - 8, 3.5), segment(w / 2 + 8, 8, w / 2 - 8, h - 8, 3.5)]


def sign_tick(w, h):  # a tick: ready to close
    return [polyline([(w / 2 - 10, h / 2), (w / 2 - 3, h / 2 + 7), (w / 2 + 11, h / 2 - 8)], 4)]


def sign_pause(w, h):
    return [segment(w / 2 - 5, 8, w / 2 - 5, h - 8, 4.5), segment(w / 2 + 5, 8, w / 2 + 5, h - 8, 4.5)]


def sign_alarm(w, h):
    return [segment(w / 2, 6, w / 2, h - 13, 4.5), circle(w / 2, h - 7, 2.8)]


def sign_repeat(w, h):
    return [arc(w / 2, h / 2, 9, 3.5, 30, 330), polyline([(w / 2 + 7, h / 2 - 9), (w / 2 + 9, h / 2 - 3),
                                                          (w / 2 + 3, h / 2 - 2)], 3)]


def sign_clock(w, h):
    return [ring(w / 2, h / 2, 10, 3), segment(w / 2, h / 2, w / 2, h / 2 - 6, 3),
            segment(w / 2, h / 2, w / 2 + 5, h / 2, 3)]


def call_icon(colour):
    # 33 points: a coloured disc with a white handset.
    img = Image(66, 66)
    img.shape(circle(33, 33, 28), colour)
    img.shape(arc(33, 33, 15, 6, 200, 340), WHITE)
    img.shape(circle(18, 39, 5.5), WHITE)
    img.shape(circle(48, 39, 5.5), WHITE)
    return img


def enter_arrow():
    img = Image(66, 66)
    img.shape(polyline([(26, 18), (42, 33), (26, 48)], 6), (150, 150, 158))
    return img


def tab_search():
    img = Image(60, 60)
    img.shape(ring(26, 26, 13, 5), WHITE)
    img.shape(segment(36, 36, 48, 48, 6), WHITE)
    return img


def sort_mark():
    # 16 points: an up and a down triangle-like chevron.
    img = Image(32, 32)
    img.shape(polyline([(8, 13), (16, 5), (24, 13)], 4), (90, 90, 96))
    img.shape(polyline([(8, 19), (16, 27), (24, 19)], 4), (90, 90, 96))
    return img


def common_btn_bg():
    img = Image(160, 60)
    body = rounded_rect(1, 1, 159, 59, 10)
    img.shape(body, (236, 236, 240))
    img.shape(lambda x, y: max(body(x, y), 30 - y), (214, 214, 220))
    return img


def category(colour, sign):
    size = 144
    img = Image(size, size)
    body = rounded_rect(4, 4, size - 4, size - 4, 24)
    img.shape(body, colour)
    img.shape(lambda x, y: max(body(x, y), y - size / 2.0), mix(colour, WHITE, 0.12))
    for shape in sign(lambda v: v * size):
        img.shape(shape, WHITE)
    return img


def sign_group(u):  # three heads: group customers
    return [circle(u(.5), u(.36), u(.1)), circle(u(.28), u(.46), u(.08)), circle(u(.72), u(.46), u(.08)),
            arc(u(.5), u(.78), u(.2), u(.08), 200, 340)]


def sign_transfer(u):  # two opposite arrows: transport
    return [segment(u(.24), u(.4), u(.76), u(.4), u(.07)), polyline([(u(.64), u(.3)), (u(.76), u(.4)),
                                                                      (u(.64), u(.5))], u(.07)),
            segment(u(.24), u(.62), u(.76), u(.62), u(.07)), polyline([(u(.36), u(.52)), (u(.24), u(.62)),
                                                                       (u(.36), u(.72))], u(.07))]


def sign_data(u):  # bars: data
    return [segment(u(.3), u(.72), u(.3), u(.52), u(.1)), segment(u(.5), u(.72), u(.5), u(.38), u(.1)),
            segment(u(.7), u(.72), u(.7), u(.26), u(.1))]


def sign_other(u):
    return [circle(u(.28), u(.5), u(.07)), circle(u(.5), u(.5), u(.07)), circle(u(.72), u(.5), u(.07))]


def menu_disc(colour, sign):
    # 40 x 40 points: a coloured disc with a white sign drawn in the unit square.
    size = 80
    img = Image(size, size)
    img.shape(circle(40, 40, 34), colour)
    for shape in sign(lambda v: v * size):
        img.shape(shape, WHITE)
    return img


def sign_request(u):  # a question put: an arrow leaving a bubble
    return [polyline([(u(.26), u(.3)), (u(.26), u(.62)), (u(.4), u(.62)), (u(.36), u(.74)), (u(.52), u(.62)),
                      (u(.58), u(.62))], u(.06)),
            segment(u(.26), u(.3), u(.5), u(.3), u(.06)),
            segment(u(.48), u(.46), u(.76), u(.46), u(.07)),
            polyline([(u(.66), u(.36)), (u(.77), u(.46)), (u(.66), u(.56))], u(.07))]


def sign_response(u):  # an answer: a bubble with a returning arrow
    return [polyline([(u(.74), u(.3)), (u(.74), u(.62)), (u(.6), u(.62)), (u(.64), u(.74)), (u(.48), u(.62)),
                      (u(.42), u(.62))], u(.06)),
            segment(u(.5), u(.3), u(.74), u(.3), u(.06)),
            segment(u(.24), u(.46), u(.52), u(.46), u(.07)),
            polyline([(u(.34), u(.36)), (u(.23), u(.46)), (u(.34), u(.56))], u(.07))]


def camera(u, ground):
    # a camera: body with the viewfinder's bump and a lens ring (cut out in the ground colour)
    return [(rounded_rect(u(.22), u(.36), u(.78), u(.72), u(.06)), WHITE),
            (rounded_rect(u(.38), u(.28), u(.58), u(.38), u(.03)), WHITE),
            (circle(u(.5), u(.54), u(.13)), ground),
            (circle(u(.5), u(.54), u(.07)), WHITE)]


def menu_camera():
    colour = (52, 152, 219, 255)
    img = menu_disc(colour, lambda u: [])
    for shape, paint in camera(lambda v: v * 80, colour):
        img.shape(shape, paint)
    return img


def home_square(colour, sign):
    # 78 x 78 points, as the other home squares: a rounded square, lighter above, a white sign.
    size = 156
    img = Image(size, size)
    body = rounded_rect(6, 6, size - 6, size - 6, 25)
    img.shape(body, colour)
    img.shape(lambda x, y: max(body(x, y), y - size / 2.0), mix(colour, WHITE, 0.12))
    for shape in sign(lambda v: v * size):
        img.shape(shape, WHITE)
    return img


def sign_bnetbill(u):  # a network node: a ring with its four lines
    return [ring(u(.5), u(.5), u(.26), u(.05)), segment(u(.5), u(.14), u(.5), u(.34), u(.07)),
            segment(u(.5), u(.66), u(.5), u(.86), u(.07)), segment(u(.14), u(.5), u(.34), u(.5), u(.07)),
            segment(u(.66), u(.5), u(.86), u(.5), u(.07)), circle(u(.5), u(.5), u(.09))]


def sign_bnetmonitor(u):  # watching the bills: a screen with a pulse line
    return [polyline([(u(.2), u(.24)), (u(.8), u(.24)), (u(.8), u(.66)), (u(.2), u(.66)), (u(.2), u(.24))], u(.05)),
            polyline([(u(.26), u(.48)), (u(.38), u(.48)), (u(.45), u(.34)), (u(.54), u(.58)), (u(.6), u(.46)),
                      (u(.74), u(.46))], u(.045)),
            segment(u(.5), u(.66), u(.5), u(.76), u(.05)), segment(u(.36), u(.78), u(.64), u(.78), u(.05))]


def images():
    return {
        "menu_request@2x.png": menu_disc((39, 174, 96, 255), sign_request),
        "menu_response@2x.png": menu_disc((22, 150, 150, 255), sign_response),
        "menu_camera@2x.png": menu_camera(),
        "icon_bnetbill@2x.png": home_square((41, 128, 185), sign_bnetbill),
        "icon_bnetmonitor@2x.png": home_square((22, 140, 130), sign_bnetmonitor),
        "bill_daijie@2x.png": pill(ORANGE, sign_wait),
        "bill_return@2x.png": pill(GREEN, sign_tick),
        "bill_hangup@2x.png": pill(GREY, sign_pause),
        "bill_alarmflag@2x.png": pill(RED, sign_alarm),
        "bill_repeat@2x.png": pill(PURPLE, sign_repeat),
        "bill_cuixiu@2x.png": pill(ORANGE, sign_clock),
        "ic_bill_receive@2x.png": call_icon(ORANGE),
        "ic_bill_return@2x.png": call_icon(GREEN),
        "ic_bill_hangup@2x.png": call_icon(GREY),
        "ic_bill_backbill@2x.png": call_icon(BLUE),
        "sys_enter@2x.png": enter_arrow(),
        "sys_tab_icon_search@2x.png": tab_search(),
        "sys_sort@2x.png": sort_mark(),
        "common_btn_bg@2x.png": common_btn_bg(),
        "bill_bnet_bloc_num@2x.png": category(BLUE, sign_group),
        "bill_bnet_transfer_num@2x.png": category(TEAL, sign_transfer),
        "bill_bnet_data_num@2x.png": category(PURPLE, sign_data),
        "bill_bnet_other_num@2x.png": category(ORANGE, sign_other),
    }

"""Images of the bill lists: the expand arrow and the detail button."""

import mkskin
from mkskin import Image, circle, polyline

BLUE = (33, 112, 201, 255)
GREY = (110, 110, 118, 255)


def disclosure():
    # A right-pointing chevron in a 33-point square; turned a quarter when a row opens.
    img = Image(66, 66)
    img.shape(polyline([(26, 18), (42, 33), (26, 48)], 6), GREY)
    return img


def detail_disclosure():
    # A blue disc with a white chevron, 32 points.
    img = Image(64, 64)
    img.shape(circle(32, 32, 22), BLUE)
    img.shape(polyline([(27, 20), (39, 32), (27, 44)], 5), (255, 255, 255, 255))
    return img


def menu_paopao():
    # The count badge of a tab: a red bubble, 20 points.
    img = Image(40, 40)
    img.shape(circle(20, 20, 18), (255, 255, 255, 255))
    img.shape(circle(20, 20, 15), (226, 48, 48, 255))
    return img


def swipe_bar_top_bg():
    # The handle of a detail's slide-up bar: a 48-point strip with a grip.
    img = Image(640, 96)
    img.vertical_gradient((132, 176, 216), (113, 160, 203))
    img.shape(mkskin.rounded_rect(290, 20, 350, 30, 5), (255, 255, 255, 200))
    img.shape(mkskin.rounded_rect(290, 40, 350, 50, 5), (255, 255, 255, 200))
    return img


def bill_deal_menu_bg():
    # The pressed look of a bar button.
    img = Image(120, 80)
    img.shape(mkskin.rounded_rect(0, 0, 120, 80, 10), (255, 255, 255, 90))
    return img


def bill_button(pressed):
    # The buttons of a pop-up form, 80 x 30 points.
    img = Image(160, 60)
    top, bottom = ((20, 100, 190), (15, 80, 160)) if pressed else ((60, 160, 240), (30, 115, 205))
    body = Image(160, 60)
    body.vertical_gradient(top, bottom)
    shape = mkskin.rounded_rect(1, 1, 159, 59, 10)
    for y in range(60):
        for x in range(160):
            cover = max(0.0, min(1.0, 0.5 - shape(x + 0.5, y + 0.5)))
            img.blend(x, y, body.pixels[y * 160 + x], cover)
    return img


WHITE = (255, 255, 255, 255)


def solid(w, h, top, bottom):
    img = Image(w, h)
    img.vertical_gradient(top, bottom)
    return img


def rounded(w, h, r, colour):
    img = Image(w, h)
    img.shape(mkskin.rounded_rect(0, 0, w, h, r), colour)
    return img


def magnifier(size, colour):
    img = Image(size, size)
    c = size * 0.42
    img.shape(mkskin.ring(c, c, size * 0.26, size * 0.09), colour)
    img.shape(mkskin.segment(c + size * 0.2, c + size * 0.2, size * 0.86, size * 0.86, size * 0.11), colour)
    return img


def refresh(size, colour):
    img = Image(size, size)
    c = size / 2
    img.shape(mkskin.arc(c, c, size * 0.3, size * 0.1, 30, 330), colour)
    img.shape(polyline([(c + size * 0.18, size * 0.12), (c + size * 0.3, size * 0.3), (c + size * 0.08, size * 0.34)],
                       size * 0.08), colour)
    return img


def down_arrow(size, colour):
    img = Image(size, size)
    img.shape(polyline([(size * 0.25, size * 0.4), (size * 0.5, size * 0.65), (size * 0.75, size * 0.4)], size * 0.1),
              colour)
    return img


def dots(w, h, colour):
    img = Image(w, h)
    for i in range(3):
        img.shape(circle(w * (0.3 + 0.2 * i), h / 2, w * 0.06), colour)
    return img


def billmenu_camera():
    # The photo form's "拍照" button: a dark camera of 18 points before its title.
    img = Image(36, 36)
    ink = (60, 64, 72, 255)
    img.shape(mkskin.rounded_rect(3, 10, 33, 30, 3), ink)
    img.shape(mkskin.rounded_rect(12, 6, 24, 12, 2), ink)
    img.shape(circle(18, 20, 7), (255, 255, 255, 255))
    img.shape(circle(18, 20, 4), ink)
    return img


def images():
    return {"disclosure@2x.png": disclosure(), "billmenu_camera@2x.png": billmenu_camera(), "detail_disclosure@2x.png": detail_disclosure(),
            "menu_paopao@2x.png": menu_paopao(), "swipeBar_top_bg@2x.png": swipe_bar_top_bg(),
            "bill_deal_menu_bg@2x.png": bill_deal_menu_bg(),
            "common_bill_btn_bg@2x.png": bill_button(False),
            "common_bill_btn_bg_pressed@2x.png": bill_button(True),
            # the bill lists: load-more row, search and refresh
            "page_bg@2x.png": solid(8, 100, (236, 240, 246), (214, 222, 233)),
            "more@2x.png": rounded(360, 66, 14, (33, 112, 201, 255)),
            "down_icon@2x.png": down_arrow(48, WHITE),
            "search_bg@2x.png": rounded(140, 50, 10, (20, 78, 150, 255)),
            "search_icon@2x.png": magnifier(36, WHITE),
            "search_icon_hidden@2x.png": magnifier(36, (170, 200, 235, 255)),
            "sys_refresh_select@2x.png": refresh(36, WHITE),
            "search_bar_line_bg@2x.png": solid(8, 100, (200, 214, 232), (176, 194, 219)),
            "search_bar_text_bg@2x.png": rounded(400, 60, 12, (255, 255, 255, 255)),
            "search_bar_btn_bg@2x.png": magnifier(62, (33, 112, 201, 255)),
            "search_more_icon@2x.png": dots(62, 62, (33, 112, 201, 255))}

"""The login form: the input fields' background, the drop-down button of the remembered
users and the delete mark of a drop-down row."""

from mkskin import Image, WHITE, circle, mix, outline, polyline, rounded_rect, segment

BORDER = (176, 184, 194)
GREY = (110, 118, 128)


def text_field_background():
    """The login form's input field: white, rounded, a thin grey border (256 x 38 points)."""
    w, h = 512, 76
    img = Image(w, h)
    body = rounded_rect(1, 1, w - 1, h - 1, 10)
    img.shape(body, WHITE)
    img.shape(outline(body, 2.0), BORDER)
    return img


def input_select():
    """The drop-down button of the remembered users: a rounded grey square with a
    downward chevron (30 x 30 points)."""
    w = h = 60
    img = Image(w, h)
    body = rounded_rect(2, 2, w - 2, h - 2, 10)
    img.shape(body, mix(WHITE, BORDER, 0.25))
    img.shape(outline(body, 2.0), BORDER)
    img.shape(polyline([(19, 25), (30, 36), (41, 25)], 5), GREY)
    return img


def delete_mark():
    """The delete button of a drop-down row: a red disc with a white cross (16 x 16 points)."""
    w = h = 32
    img = Image(w, h)
    img.shape(circle(16, 16, 15), (214, 60, 52))
    img.shape(segment(10.5, 10.5, 21.5, 21.5, 3.6), WHITE)
    img.shape(segment(21.5, 10.5, 10.5, 21.5, 3.6), WHITE)
    return img


def images():
    return {
        "login_text_bg@2x.png": text_field_background(),
        "sys_login_input_select@2x.png": input_select(),
        "sys_delete@2x.png": delete_mark(),
    }

"""Images of the customer-fault module: the status icons of a list row (33 x 16 points) that no
other module draws (the hung-up, warning and deadline icons "sys_o2", "sys_o4" and "sys_o5" are
the opening module's), the row's call button in its two states (33 points) and the material rows
of the close-out."""

from mkskin import Image, arc, circle, polyline, ring, rounded_rect, segment

WHITE = (255, 255, 255, 255)


def badge(colour):
    img = Image(66, 32)
    img.shape(rounded_rect(2, 2, 64, 30, 8), colour)
    return img


def hurry():
    # Reminders: an exclamation mark on orange.
    img = badge((240, 140, 30, 255))
    img.shape(segment(33, 8, 33, 18, 5), WHITE)
    img.shape(circle(33, 24, 2.6), WHITE)
    return img


def repeated():
    # Repeated faults: a turning arrow on violet.
    img = badge((128, 84, 196, 255))
    img.shape(arc(33, 16, 8, 3, -200, 60), WHITE)
    img.shape(polyline([(33, 5), (38, 9), (33, 12)], 2.6), WHITE)
    return img


def new_install():
    # A newly installed line: a plus on green.
    img = badge((52, 160, 84, 255))
    img.shape(segment(33, 8, 33, 24, 4), WHITE)
    img.shape(segment(25, 16, 41, 16, 4), WHITE)
    return img


def handset(colour):
    # The call button: a handset in a disc, 33 points.
    img = Image(66, 66)
    img.shape(circle(33, 33, 26), colour)
    img.shape(polyline([(22, 20), (26, 18), (30, 25), (27, 28), (37, 39), (40, 36), (47, 40), (45, 44)], 5), WHITE)
    img.shape(segment(22, 20, 20, 26, 5), WHITE)
    img.shape(polyline([(20, 26), (26, 38), (38, 46), (45, 44)], 5), WHITE)
    return img


def material(serial):
    # A material row's picture, 40 points: a box, with a bar code for the serial kinds.
    img = Image(80, 80)
    img.shape(rounded_rect(10, 20, 70, 68, 6), (70, 130, 200, 255))
    img.shape(polyline([(10, 30), (40, 12), (70, 30)], 4), (70, 130, 200, 255))
    if serial:
        for i, w in enumerate((3, 2, 4, 2, 3, 2, 4)):
            x = 22 + i * 6
            img.shape(segment(x, 36, x, 58, w), WHITE)
    else:
        img.shape(segment(26, 44, 54, 44, 4), WHITE)
        img.shape(segment(26, 54, 46, 54, 4), WHITE)
    return img


def images():
    return {
        "sys_o1@2x.png": hurry(),
        "sys_o7@2x.png": repeated(),
        "sys_o10@2x.png": new_install(),
        "material_slh@2x.png": material(True),
        "material_noshl@2x.png": material(False),
    }

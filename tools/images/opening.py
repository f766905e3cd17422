"""Images of the service-opening list and close-out: the call buttons of the rows, one per kind
of work ("openbill_list_add", "_remove", "_move" and the "_worktypeNN" family; 33 x 33 points),
the state icons of a bill row ("sys_o0" reminded, "sys_o2" suspended, "sys_o3" related, "sys_o4"
past the warning time, "sys_o5" past the deadline; 33 x 16 points), and the photo area's placeholder
"sys_earth" (120 x 120 points)."""

import math

import mkskin
from mkskin import Image, circle, ring, segment, polyline

WHITE = (255, 255, 255, 255)
SIZE = 66  # 33 points at 2x


def handset(img, cx, cy, scale, colour):
    # A telephone handset: two ear pieces joined by a curved grip.
    img.shape(mkskin.arc(cx, cy, 9 * scale, 3.2 * scale, 20, 160), colour)
    img.shape(circle(cx - 8.5 * scale, cy + 3 * scale, 3 * scale), colour)
    img.shape(circle(cx + 8.5 * scale, cy + 3 * scale, 3 * scale), colour)


def call_button(colour, glyph):
    img = Image(SIZE, SIZE)
    img.shape(circle(33, 33, 30), (255, 255, 255, 255))
    img.shape(circle(33, 33, 27), colour)
    handset(img, 28, 30, 1.4, WHITE)
    # The kind of work in the lower right corner, on a white badge.
    img.shape(circle(48, 48, 12), WHITE)
    if glyph == "add":
        img.shape(segment(42, 48, 54, 48, 3.5), colour)
        img.shape(segment(48, 42, 48, 54, 3.5), colour)
    elif glyph == "remove":
        img.shape(segment(42, 48, 54, 48, 3.5), colour)
    elif glyph == "move":
        img.shape(segment(41, 48, 53, 48, 3), colour)
        img.shape(polyline([(49, 43), (54, 48), (49, 53)], 3), colour)
    else:
        # The numbered kinds: as many dots as the family has members up to four, in a ring.
        img.shape(ring(48, 48, 6, 2.5), colour)
        img.shape(circle(48, 48, 2), colour)
    return img


KINDS = {
    "openbill_list_add": ((46, 160, 90, 255), "add"),
    "openbill_list_remove": ((214, 69, 65, 255), "remove"),
    "openbill_list_move": ((33, 112, 201, 255), "move"),
    "openbill_list_worktype03": ((124, 88, 196, 255), "n"),
    "openbill_list_worktype05": ((0, 150, 160, 255), "n"),
    "openbill_list_worktype07": ((230, 126, 34, 255), "n"),
    "openbill_list_worktype08": ((96, 125, 139, 255), "n"),
    "openbill_list_worktype51": ((142, 68, 173, 255), "n"),
    "openbill_list_worktype53": ((41, 128, 185, 255), "n"),
    "openbill_list_worktype73": ((22, 160, 133, 255), "n"),
    "openbill_list_worktype74": ((192, 57, 43, 255), "n"),
    "openbill_list_worktype102": ((211, 84, 0, 255), "n"),
    "openbill_list_worktype1223": ((39, 174, 96, 255), "n"),
    "openbill_list_worktype1224": ((52, 73, 94, 255), "n"),
    "openbill_list_worktype1246": ((155, 89, 182, 255), "n"),
    "openbill_list_worktype1259": ((127, 140, 141, 255), "n"),
}


def earth():
    # A globe: an ocean disc with its meridians and parallels.
    size = 240
    img = Image(size, size)
    c, r = size / 2, 100
    img.shape(circle(c, c, r), (58, 134, 214, 255))
    line = (255, 255, 255, 170)
    img.shape(ring(c, c, r, 3), (30, 90, 160, 255))
    img.shape(segment(c, c - r, c, c + r, 3), line)
    img.shape(segment(c - r, c, c + r, c, 3), line)
    for k in (0.45, 0.8):
        # Meridians as ellipses squeezed from the outline.
        def meridian(x, y, k=k):
            dx, dy = (x - c) / (r * k), (y - c) / r
            return (math.hypot(dx, dy) - 1) * r * k
        img.shape(mkskin.outline(meridian, 3), line)
    for dy in (-55, 55):
        half = math.sqrt(r * r - dy * dy)
        img.shape(segment(c - half, c + dy, c + half, c + dy, 3), line)
    # Two land masses.
    img.shape(circle(c - 30, c - 35, 26), (96, 176, 90, 255))
    img.shape(circle(c + 38, c + 30, 22), (96, 176, 90, 255))
    return img


def state_tag(colour, glyph):
    # A state icon of a bill row: a rounded tag of 33 x 16 points with a white sign.
    img = Image(66, 32)
    img.shape(mkskin.rounded_rect(1, 1, 65, 31, 7), colour)
    if glyph == "pause":      # suspended
        img.shape(segment(27, 9, 27, 23, 5), WHITE)
        img.shape(segment(39, 9, 39, 23, 5), WHITE)
    elif glyph == "link":     # related bill
        img.shape(ring(26, 16, 7, 3), WHITE)
        img.shape(ring(40, 16, 7, 3), WHITE)
    elif glyph == "alert":    # past the warning time
        img.shape(segment(33, 7, 33, 18, 4.5), WHITE)
        img.shape(circle(33, 24, 2.6), WHITE)
    elif glyph == "clock":    # past the deadline
        img.shape(ring(33, 16, 10, 3), WHITE)
        img.shape(polyline([(33, 10), (33, 16), (38, 19)], 3), WHITE)
    elif glyph == "bell":     # reminded
        img.shape(mkskin.arc(33, 16, 7, 4, 0, 180), WHITE)
        img.shape(segment(26, 16, 26, 21, 4), WHITE)
        img.shape(segment(40, 16, 40, 21, 4), WHITE)
        img.shape(segment(23, 22, 43, 22, 3), WHITE)
        img.shape(circle(33, 25.5, 2.5), WHITE)
    return img


STATES = {
    "sys_o0": ((236, 128, 32, 255), "bell"),
    "sys_o2": ((128, 134, 142, 255), "pause"),
    "sys_o3": ((33, 112, 201, 255), "link"),
    "sys_o4": ((222, 170, 20, 255), "alert"),
    "sys_o5": ((214, 58, 52, 255), "clock"),
}


def images():
    out = {name + "@2x.png": call_button(colour, glyph) for name, (colour, glyph) in KINDS.items()}
    out.update({name + "@2x.png": state_tag(colour, glyph) for name, (colour, glyph) in STATES.items()})
    out["sys_earth@2x.png"] = earth()
    return out

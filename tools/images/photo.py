"""The photo viewer's toolbar arrows: "nextIcon" and "previousIcon", white
chevrons of 20 x 20 points on a clear ground (drawn at 2x)."""

import mkskin

SIZE = 40  # pixels: 20 points at 2x
WHITE = (255, 255, 255, 255)


def chevron(pointing_right):
    image = mkskin.Image(SIZE, SIZE)
    if pointing_right:
        points = [(14, 8), (26, 20), (14, 32)]
    else:
        points = [(26, 8), (14, 20), (26, 32)]
    image.shape(mkskin.polyline(points, 4.5), WHITE)
    return image


def images():
    return {
        "nextIcon@2x.png": chevron(True),
        "previousIcon@2x.png": chevron(False),
    }

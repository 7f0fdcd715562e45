"""A picture fills the fit area beside the scroll bar and below the path label: the full height,
or the full width if it is wider in proportion; small pictures are enlarged; nothing is centred.
The edges are found on the screenshot and must lie within a pixel of the computed ones."""

from colours import NAMED
from fixture import Picture
from harness import case
from layout import PICTURE_LEFT, PICTURE_TOP, fit_area, fitted_size
from viewer import Palette, close_to

# In time order: tall (fills the height), wide (fills the width), small (enlarged).
FITTED = [
    Picture("tall.bmp", 200, 600, NAMED[0], (2005, 1, 1)),
    Picture("wide.bmp", 900, 100, NAMED[1], (2006, 1, 1)),
    Picture("small.bmp", 40, 30, NAMED[2], (2007, 1, 1)),
]


def _last_run(shot, colour, start, step, limit):
    """The last position from `start` on, going by `step`, that still shows `colour`."""
    x, y = start
    if not close_to(shot.pixel(x, y), colour):
        return None
    while True:
        nx, ny = x + step[0], y + step[1]
        if not (0 <= nx < limit[0] and 0 <= ny < limit[1]) or not close_to(shot.pixel(nx, ny),
                                                                           colour):
            return x, y
        x, y = nx, ny


@case("fit")
def pictures_fill_the_fit_area_as_computed(h):
    files = h.folder(FITTED)
    palette = Palette(FITTED)
    with h.run(files) as viewer:
        window = viewer.wait_window()
        g = viewer.wait_maximised(window, viewer.session.work_area())
        fit_width, fit_height = fit_area(g.width, g.height)
        viewer.activate(window)
        for number, picture in enumerate(FITTED, start=1):
            if number > 1:
                viewer.keys("Down")
            # A point inside every one of these pictures, clear of the controls.
            inside = (PICTURE_LEFT + 8, PICTURE_TOP + 8)
            viewer.wait_colour(window, picture.colour, palette, point=inside,
                               why=f"(picture {number})")
            width, height = fitted_size(picture.width, picture.height, fit_width, fit_height)
            right = PICTURE_LEFT + width - 1
            bottom = PICTURE_TOP + height - 1
            # Measure along a row and a column through the middle of the picture, away from the
            # scroll bar (column 16), the path label (row 16) and the count label (bottom rows).
            row = int(PICTURE_TOP + height / 2)
            column = int(PICTURE_LEFT + width / 2)
            shot = viewer.screenshot(window)
            limit = (g.width, g.height)
            seen_right = _last_run(shot, picture.colour, (PICTURE_LEFT + 2, row), (1, 0), limit)
            seen_bottom = _last_run(shot, picture.colour, (column, PICTURE_TOP + 2), (0, 1), limit)
            where = (f"{picture.name} {picture.width}x{picture.height} in a fit area of "
                     f"{fit_width}x{fit_height}: expected {width:.2f}x{height:.2f} at "
                     f"({PICTURE_LEFT}, {PICTURE_TOP})")
            assert seen_right and abs(seen_right[0] - right) <= 1, (
                f"{where}, so its right edge at x={right:.2f}; along row {row} its colour "
                f"ends at {seen_right}")
            assert seen_bottom and abs(seen_bottom[1] - bottom) <= 1, (
                f"{where}, so its bottom edge at y={bottom:.2f}; down column {column} its colour "
                f"ends at {seen_bottom}")

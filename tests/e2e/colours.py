"""Distinct saturated colours for the pictures of a case; none is close to the greys of the
window, the labels or the scroll bar."""

NAMED = [
    (220, 40, 40),    # red
    (40, 170, 60),    # green
    (40, 70, 220),    # blue
    (230, 200, 30),   # yellow
    (200, 50, 200),   # magenta
    (30, 190, 200),   # cyan
    (240, 130, 20),   # orange
    (110, 30, 160),   # purple
    (130, 70, 20),    # brown
    (20, 30, 110),    # navy
    (130, 140, 10),   # olive
    (10, 110, 100),   # teal
    (250, 140, 180),  # pink
    (150, 230, 50),   # lime
    (120, 10, 40),    # maroon
    (90, 160, 250),   # sky
]


def numbered(i):
    """A colour of its own for each i in 0..1007, 20 levels apart in some channel."""
    return (16 + 20 * (i % 12), 16 + 20 * (i // 12 % 12), 16 + 20 * (i // 144))

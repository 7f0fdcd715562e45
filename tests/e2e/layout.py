"""Where the viewer puts things in a window of W by H pixels."""

PICTURE_LEFT = PICTURE_TOP = 16


def fit_area(window_width, window_height):
    """(FitWidth, FitHeight): beside the scroll bar, below the path label."""
    return window_width - 17, window_height - 17


def fitted_size(natural_width, natural_height, fit_width, fit_height):
    """The shown size of a picture: the fit height, or the fit width if that is exceeded."""
    width = natural_width / natural_height * fit_height
    height = float(fit_height)
    if width > fit_width:
        width = float(fit_width)
        height = natural_height / natural_width * fit_width
    return width, height

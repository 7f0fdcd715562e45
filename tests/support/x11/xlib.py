"""The few Xlib calls the end-to-end tests and the demo need, through ctypes (no extra packages):
screenshots of the root window and a record of the top-level windows the window manager takes on.
"""

import ctypes
import ctypes.util

_ZPIXMAP = 2
_ALL_PLANES = 0xFFFFFFFFFFFFFFFF
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_REPARENT_NOTIFY = 21
_ANY_PROPERTY_TYPE = 0

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class _ImageFuncs(ctypes.Structure):
    _fields_ = [
        ("create_image", ctypes.c_void_p),
        ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)),
        ("get_pixel", ctypes.c_void_p),
        ("put_pixel", ctypes.c_void_p),
        ("sub_image", ctypes.c_void_p),
        ("add_pixel", ctypes.c_void_p),
    ]


class _XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.c_void_p),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong),
        ("obdata", ctypes.c_void_p),
        ("f", _ImageFuncs),
    ]


class _XReparentEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("event", Window),
        ("window", Window),
        ("parent", Window),
        ("x", ctypes.c_int),
        ("y", ctypes.c_int),
        ("override_redirect", ctypes.c_int),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xreparent", _XReparentEvent), ("pad", ctypes.c_long * 24)]


class _XErrorEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("resourceid", ctypes.c_ulong),
        ("serial", ctypes.c_ulong),
        ("error_code", ctypes.c_ubyte),
        ("request_code", ctypes.c_ubyte),
        ("minor_code", ctypes.c_ubyte),
    ]


_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_XErrorEvent))


def _load():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    lib = ctypes.CDLL(name)
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.restype = Window
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XGetImage.restype = ctypes.POINTER(_XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.XSelectInput.argtypes = [ctypes.c_void_p, Window, ctypes.c_long]
    lib.XPending.argtypes = [ctypes.c_void_p]
    lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XInternAtom.restype = Atom
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
        ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    lib.XFree.argtypes = [ctypes.c_void_p]
    lib.XChangeProperty.argtypes = [ctypes.c_void_p, Window, Atom, Atom, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    lib.XGetAtomName.restype = ctypes.c_void_p
    lib.XGetAtomName.argtypes = [ctypes.c_void_p, Atom]
    lib.XIconifyWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int]
    lib.XDefaultScreen.argtypes = [ctypes.c_void_p]
    lib.XFlush.argtypes = [ctypes.c_void_p]
    lib.XSetErrorHandler.restype = ctypes.c_void_p
    lib.XSetErrorHandler.argtypes = [_ErrorHandler]
    return lib


_lib = _load()
_errors = []


@_ErrorHandler
def _record_error(_display, event):
    # Xlib's own handler ends the process; a window that went away must only fail a lookup.
    _errors.append(event.contents.error_code)
    return 0


_lib.XSetErrorHandler(_record_error)


class Screenshot:
    """The pixels of a rectangle of the screen, as (red, green, blue) tuples."""

    def __init__(self, left, top, width, height, rows):
        self.left, self.top, self.width, self.height = left, top, width, height
        self._rows = rows  # bytes per row: B, G, R, unused for each pixel

    def pixel(self, x, y):
        """The colour at screen position (x, y)."""
        if not (self.left <= x < self.left + self.width and self.top <= y < self.top + self.height):
            raise ValueError(f"({x}, {y}) lies outside the screenshot")
        row = self._rows[y - self.top]
        i = 4 * (x - self.left)
        return row[i + 2], row[i + 1], row[i]

    def rgb_rows(self):
        """Each row as bytes R, G, B, R, G, B, ..."""
        for row in self._rows:
            out = bytearray(3 * self.width)
            out[0::3] = row[2::4]
            out[1::3] = row[1::4]
            out[2::3] = row[0::4]
            yield bytes(out)


class Display:
    """One connection to an X server."""

    def __init__(self, name):
        self._handle = _lib.XOpenDisplay(name.encode())
        if not self._handle:
            raise RuntimeError(f"cannot open X display {name}")
        self.root = _lib.XDefaultRootWindow(self._handle)

    def close(self):
        if self._handle:
            _lib.XCloseDisplay(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def screenshot(self, left, top, width, height):
        image = _lib.XGetImage(self._handle, self.root, left, top, width, height, _ALL_PLANES,
                               _ZPIXMAP)
        if not image:
            raise RuntimeError(f"XGetImage failed for {width}x{height}+{left}+{top}")
        try:
            im = image.contents
            if (im.bits_per_pixel, im.red_mask, im.green_mask, im.blue_mask, im.byte_order) != (
                    32, 0xFF0000, 0x00FF00, 0x0000FF, 0):
                raise RuntimeError("the screen is not 24-bit true colour with 32-bit pixels")
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            rows = [data[y * im.bytes_per_line:y * im.bytes_per_line + 4 * im.width]
                    for y in range(im.height)]
        finally:
            image.contents.f.destroy_image(ctypes.cast(image, ctypes.c_void_p))
        return Screenshot(left, top, width, height, rows)

    def atom(self, name):
        return _lib.XInternAtom(self._handle, name.encode(), 0)

    def atom_name(self, atom):
        pointer = _lib.XGetAtomName(self._handle, atom)
        try:
            return ctypes.string_at(pointer).decode() if pointer else None
        finally:
            if pointer:
                _lib.XFree(pointer)

    def sync(self):
        _lib.XSync(self._handle, 0)

    def iconify(self, window):
        """Asks the window manager to minimise `window` (ICCCM's WM_CHANGE_STATE to IconicState,
        as a panel's button or xdotool sends it); sent at once, not waited for."""
        _lib.XIconifyWindow(self._handle, window, _lib.XDefaultScreen(self._handle))
        _lib.XFlush(self._handle)

    def set_root_bytes(self, name, data):
        """Sets the root window's property `name` to `data`, 8-bit CARDINAL, as colour daemons
        publish a display's profile."""
        cardinal = 6  # XA_CARDINAL
        replace = 0  # PropModeReplace
        _lib.XChangeProperty(self._handle, self.root, self.atom(name), cardinal, 8, replace,
                             bytes(data), len(data))
        self.sync()

    def text_property(self, window, name):
        """A text property of a window, or None when the window or the property is missing."""
        actual_type, actual_format = Atom(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        del _errors[:]
        status = _lib.XGetWindowProperty(self._handle, window, self.atom(name), 0, 1024, 0,
                                         _ANY_PROPERTY_TYPE, ctypes.byref(actual_type),
                                         ctypes.byref(actual_format), ctypes.byref(count),
                                         ctypes.byref(after), ctypes.byref(data))
        _lib.XSync(self._handle, 0)
        if status != 0 or _errors or not data:
            return None
        try:
            if actual_format.value != 8:
                return None
            return ctypes.string_at(data, count.value).decode("utf-8", "replace")
        finally:
            _lib.XFree(data)

    def window_title(self, window):
        title = self.text_property(window, "_NET_WM_NAME")
        return title if title is not None else self.text_property(window, "WM_NAME")


class ManagedWindows:
    """Records, in order, the title of every top-level window that the window manager takes on.

    A window manager reparents a client window into its frame when the client asks to map it, so
    the reparenting away from the root window, which the root's listeners see, marks each
    window that was ever going to be shown. The record is filled by pump(), which must run
    while the windows still exist; a window already gone is recorded with the title None.
    """

    def __init__(self, display_name):
        self._display = Display(display_name)
        _lib.XSelectInput(self._display._handle, self._display.root, _SUBSTRUCTURE_NOTIFY_MASK)
        _lib.XSync(self._display._handle, 0)
        self.titles = []

    def pump(self):
        handle = self._display._handle
        event = _XEvent()
        while _lib.XPending(handle):
            _lib.XNextEvent(handle, ctypes.byref(event))
            if event.type != _REPARENT_NOTIFY:
                continue
            reparent = event.xreparent
            if reparent.parent != self._display.root:
                self.titles.append(self._display.window_title(reparent.window))
        return self.titles

    def close(self):
        self._display.close()

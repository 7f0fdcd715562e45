"""Key events sent through the XTEST extension as a keyboard, a macro tool or a remote control
sends them (libX11 and libXtst, through ctypes), and the server's auto-repeat (XKB) set for a
while."""

import contextlib
import ctypes
import ctypes.util

from xlib import Display

_XKB_USE_CORE_KBD = 0x100
_CURRENT_TIME = 0


def _load():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
    x11.XkbGetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                         ctypes.POINTER(ctypes.c_uint),
                                         ctypes.POINTER(ctypes.c_uint)]
    x11.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint,
                                         ctypes.c_uint]
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
    return x11, xtst


class Keyboard:
    """Key events for whichever window has the input focus of the display `display_name`."""

    def __init__(self, display_name):
        self._x11, self._xtst = _load()
        self._display = Display(display_name)
        self._handle = self._display._handle

    def close(self):
        self._display.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def keycode(self, keysym_name):
        keysym = self._x11.XStringToKeysym(keysym_name.encode())
        code = self._x11.XKeysymToKeycode(self._handle, keysym) if keysym else 0
        if not code:
            raise ValueError(f"no key types {keysym_name!r}")
        return code

    def taps(self, keysym_name, count):
        """`count` presses and releases of the key, back to back in one request to the server,
        so that each press comes in the same millisecond as the release before it."""
        code = self.keycode(keysym_name)
        for _ in range(count):
            self._xtst.XTestFakeKeyEvent(self._handle, code, True, _CURRENT_TIME)
            self._xtst.XTestFakeKeyEvent(self._handle, code, False, _CURRENT_TIME)
        self._x11.XSync(self._handle, 0)

    def press(self, keysym_name):
        self._xtst.XTestFakeKeyEvent(self._handle, self.keycode(keysym_name), True, _CURRENT_TIME)
        self._x11.XSync(self._handle, 0)

    def release(self, keysym_name):
        self._xtst.XTestFakeKeyEvent(self._handle, self.keycode(keysym_name), False,
                                     _CURRENT_TIME)
        self._x11.XSync(self._handle, 0)

    @contextlib.contextmanager
    def auto_repeat(self, delay_ms, per_second):
        """The server repeats a held key after `delay_ms`, `per_second` times a second, as it
        repeats one held on a real keyboard; the former rate comes back afterwards."""
        delay, interval = ctypes.c_uint(), ctypes.c_uint()
        self._x11.XkbGetAutoRepeatRate(self._handle, _XKB_USE_CORE_KBD, ctypes.byref(delay),
                                       ctypes.byref(interval))
        self._x11.XkbSetAutoRepeatRate(self._handle, _XKB_USE_CORE_KBD, delay_ms,
                                       1000 // per_second)
        self._x11.XAutoRepeatOn(self._handle)
        self._x11.XSync(self._handle, 0)
        try:
            yield
        finally:
            self._x11.XkbSetAutoRepeatRate(self._handle, _XKB_USE_CORE_KBD, delay.value,
                                           interval.value)
            self._x11.XSync(self._handle, 0)

"""What clients ask of the X server, seen through its RECORD extension (libXtst, through ctypes):
here, every atom any client writes into a given window property, also where a window manager
rewrites the property at once and the client's own value never stays to be read."""

import ctypes
import ctypes.util
import struct
import time

from xlib import Display

_CHANGE_PROPERTY = 18
_FROM_CLIENT = 1
_START_OF_DATA = 4
_ALL_CLIENTS = 3
# How long the server may take to start recording.
_START_SECONDS = 20


class _Range8(ctypes.Structure):
    _fields_ = [("first", ctypes.c_ubyte), ("last", ctypes.c_ubyte)]


class _Range16(ctypes.Structure):
    _fields_ = [("first", ctypes.c_ushort), ("last", ctypes.c_ushort)]


class _ExtRange(ctypes.Structure):
    _fields_ = [("ext_major", _Range8), ("ext_minor", _Range16)]


class _Range(ctypes.Structure):
    _fields_ = [("core_requests", _Range8), ("core_replies", _Range8),
                ("ext_requests", _ExtRange), ("ext_replies", _ExtRange),
                ("delivered_events", _Range8), ("device_events", _Range8),
                ("errors", _Range8), ("client_started", ctypes.c_int),
                ("client_died", ctypes.c_int)]


class _InterceptData(ctypes.Structure):
    _fields_ = [("id_base", ctypes.c_ulong), ("server_time", ctypes.c_ulong),
                ("client_seq", ctypes.c_ulong), ("category", ctypes.c_int),
                ("client_swapped", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("data_len", ctypes.c_ulong)]


_Intercept = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(_InterceptData))


def _load():
    lib = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    lib.XRecordAllocRange.restype = ctypes.POINTER(_Range)
    lib.XRecordCreateContext.restype = ctypes.c_ulong
    lib.XRecordCreateContext.argtypes = [
        ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_ulong), ctypes.c_int,
        ctypes.POINTER(ctypes.POINTER(_Range)), ctypes.c_int]
    lib.XRecordEnableContextAsync.argtypes = [ctypes.c_void_p, ctypes.c_ulong, _Intercept,
                                              ctypes.c_void_p]
    lib.XRecordProcessReplies.argtypes = [ctypes.c_void_p]
    lib.XRecordDisableContext.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XRecordFreeContext.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XRecordFreeData.argtypes = [ctypes.POINTER(_InterceptData)]
    return lib


class PropertyWrites:
    """Records, from now on, the atoms that any client writes into the property `name` of any
    window; read them with atoms_written(), which collects what has arrived."""

    def __init__(self, display_name, name):
        self._lib = _load()
        self._control = Display(display_name)
        self._data = Display(display_name)
        self._property = self._control.atom(name)
        self._written = {}  # window -> set of atom numbers
        ranges = self._lib.XRecordAllocRange()
        ranges.contents.core_requests.first = _CHANGE_PROPERTY
        ranges.contents.core_requests.last = _CHANGE_PROPERTY
        clients = ctypes.c_ulong(_ALL_CLIENTS)
        self._context = self._lib.XRecordCreateContext(
            self._control._handle, 0, ctypes.byref(clients), 1, ctypes.byref(ranges), 1)
        self._control.sync()
        self._callback = _Intercept(self._intercept)  # kept alive as long as the recording
        self._started = False
        self._lib.XRecordEnableContextAsync(self._data._handle, self._context, self._callback,
                                            None)
        # The request to record waits in the connection's buffer until replies are asked for,
        # and what a client writes before the server has started recording is lost: wait for
        # the server to say it has started.
        deadline = time.monotonic() + _START_SECONDS
        while not self._started:
            if time.monotonic() > deadline:
                raise RuntimeError("the X server did not start recording")
            self._lib.XRecordProcessReplies(self._data._handle)
            time.sleep(0.01)

    def _intercept(self, _closure, data):
        try:
            d = data.contents
            if d.category == _START_OF_DATA:
                self._started = True
            elif d.category == _FROM_CLIENT and d.data_len >= 6:
                request = ctypes.string_at(d.data, 4 * d.data_len)
                order = ">" if d.client_swapped else "<"
                window, prop, _type, fmt = struct.unpack_from(order + "IIIB", request, 4)
                (units,) = struct.unpack_from(order + "I", request, 20)
                if prop == self._property and fmt == 32:
                    atoms = struct.unpack_from(order + f"{units}I", request, 24)
                    self._written.setdefault(window, set()).update(atoms)
        finally:
            self._lib.XRecordFreeData(data)

    def atoms_written(self, window):
        """The names of every atom written into the property of `window` so far."""
        self._lib.XRecordProcessReplies(self._data._handle)
        return {self._control.atom_name(atom) for atom in self._written.get(window, ())}

    def close(self):
        self._lib.XRecordDisableContext(self._control._handle, self._context)
        self._control.sync()
        self._lib.XRecordFreeContext(self._control._handle, self._context)
        self._control.close()
        self._data.close()

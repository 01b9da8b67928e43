"""Instances, handlers and the exports that take or give pointers."""
from __future__ import annotations

import ctypes
import sys
from typing import Any, Callable, Dict, Iterator, List, Optional, Sequence, Tuple, TypeVar, Union

from . import _exports
from ._exports import lib
from ._library import CALLBACK_FN, DEBUG_FN, EVENT_FN, Error, check, narrow, utf16
from ._names import Attribute, Callback, Event

LV_BUILD = 132
CODEPAGE_UTF8 = 65001
EVENT_SLOTS = 65
CALLBACK_SLOTS = 57

EventHandler = Callable[["Instance"], Any]
CallbackHandler = Callable[["Instance", int], Any]
F = TypeVar("F", bound=Callable[..., Any])

# Handles of live instances to their Python objects; an instance the package
# did not create (lv.create, another caller in the process) is adopted on its
# first event.
_instances: Dict[int, "Instance"] = {}
_global_events: Dict[int, EventHandler] = {}
_global_callbacks: Dict[int, CallbackHandler] = {}
# An exception raised by a handler cannot cross the C frames that called it:
# it is kept and raised again when the call that ran the handler returns.
_pending: List[BaseException] = []


def _current() -> Optional["Instance"]:
    handle = lib.lv_instance()
    if not handle:
        return None
    inst = _instances.get(handle)
    if inst is None:
        inst = Instance._adopt(handle)
    return inst


def _run(handler: Callable[..., Any], *args: Any) -> None:
    try:
        handler(*args)
    except BaseException as error:  # handed back to the caller of wait()
        _pending.append(error)


def _event_trampoline(number: int) -> Any:
    def fire() -> None:
        inst = _current()
        if inst is None:
            return
        handler = inst._events.get(number) or _global_events.get(number)
        if handler is not None:
            _run(handler, inst)
    return EVENT_FN(fire)


def _callback_trampoline(number: int) -> Any:
    def fire(reason: int) -> None:
        inst = _current()
        if inst is None:
            return
        handler = inst._callbacks.get(number) or _global_callbacks.get(number)
        if handler is not None:
            _run(handler, inst, reason)
    return CALLBACK_FN(fire)


# One C function per slot for the life of the process: the library may call
# any of them at any time, so none is ever released.
_EVENT_FNS = [_event_trampoline(n) for n in range(EVENT_SLOTS)]
_CALLBACK_FNS = [_callback_trampoline(n) for n in range(CALLBACK_SLOTS)]
_debug_fn: Any = None


def _raise_pending() -> None:
    if _pending:
        error = _pending.pop(0)
        _pending.clear()
        raise error


def init(build: int = LV_BUILD) -> None:
    """lv_init, then UTF-8 for every narrow string. Forgets every instance and handler."""
    check(lib.lv_init(build), "lv_init")
    lib.lv_string_set_MBCS_codepage(CODEPAGE_UTF8)
    _forget_all()


def init_bind(build: int, address: int) -> None:
    """lv_init_bind: lv.init with a local IPv4 address (network byte order) for outgoing connections."""
    check(lib.lv_init_bind(build, address), "lv_init_bind")
    lib.lv_string_set_MBCS_codepage(CODEPAGE_UTF8)
    _forget_all()


def term() -> None:
    """lv_term: releases every instance."""
    lib.lv_term()
    for inst in list(_instances.values()):
        inst._destroyed = True
    _instances.clear()


def _forget_all() -> None:
    for inst in list(_instances.values()):
        inst._destroyed = True
    _instances.clear()
    _global_events.clear()
    _global_callbacks.clear()


def wait(milliseconds: int = 0) -> None:
    """lv_wait: pumps every instance; handlers run inside. Raises the first exception a handler raised."""
    code = lib.lv_wait(milliseconds)
    _raise_pending()
    check(code, "lv_wait")


def instance_wait(instance: "Instance") -> None:
    """lv_instance_wait: one pass over one instance."""
    code = lib.lv_instance_wait(instance.handle)
    _raise_pending()
    check(code, "lv_instance_wait")


def on_event(event: Union[Event, int], handler: Optional[EventHandler] = None) -> Any:
    """Handles an event in every instance (lv_event_set); usable as a decorator.

    The handler receives the Instance the event came from, which is current.
    An instance's own handler (Instance.on_event) takes precedence."""
    def install(fn: Optional[EventHandler]) -> Any:
        number = int(event)
        if fn is None:
            _global_events.pop(number, None)
        else:
            _global_events[number] = fn
        check(lib.lv_event_set(number, _EVENT_FNS[number] if fn or _any_event(number) else None), "lv_event_set")
        # lv_event_set overwrites every instance's slot: put the per-instance ones back.
        for inst in _instances.values():
            if number in inst._events and not inst._destroyed:
                inst._install_event(number)
        return fn
    return install if handler is None else install(handler)


def _any_event(number: int) -> bool:
    return number in _global_events or any(number in i._events for i in _instances.values())


def on_callback(callback: Union[Callback, int], handler: Optional[CallbackHandler] = None) -> Any:
    """Handles a callback in every instance (lv_callback_set); usable as a decorator.

    While a callback is set its requests return at once and their outcome
    arrives here (instance, reason) inside lv.wait. Pass None to clear it."""
    def install(fn: Optional[CallbackHandler]) -> Any:
        number = int(callback)
        if fn is None:
            _global_callbacks.pop(number, None)
            check(lib.lv_callback_set(number, None), "lv_callback_set")
        else:
            _global_callbacks[number] = fn
            check(lib.lv_callback_set(number, _CALLBACK_FNS[number]), "lv_callback_set")
        for inst in _instances.values():
            if number in inst._callbacks and not inst._destroyed:
                inst._install_callback(number)
        return fn
    return install if handler is None else install(handler)


def debug_callback_set(hook: Optional[Callable[[str], Any]]) -> None:
    """lv_debug_callback_set: receives the library's diagnostic lines."""
    global _debug_fn
    _debug_fn = None if hook is None else DEBUG_FN(lambda line: hook(line.decode("utf-8", "replace")))
    lib.lv_debug_callback_set(_debug_fn)


def _attribute_type(number: int) -> int:
    cached = _types.get(number)
    if cached is None:
        cached = lib.lv_attrib_type(number)
        if cached < 0:
            raise Error(-cached, "lv_attrib_type")
        _types[number] = cached
    return cached


_types: Dict[int, int] = {}
_INT, _STRING, _TEXT, _BOOL, _FLOAT, _SHORT_DATA, _DATA = range(7)


def _get(number: int) -> Any:
    kind = _attribute_type(number)
    if kind == _INT:
        return lib.lv_int(number)
    if kind == _BOOL:
        return lib.lv_int(number) != 0
    if kind == _FLOAT:
        return lib.lv_float(number)
    if kind in (_STRING, _TEXT):
        value = lib.lv_string(number)
        return "" if value is None else value.decode("utf-8", "replace")
    return data(number)


def _set(number: int, value: Any) -> None:
    kind = _attribute_type(number)
    if kind in (_INT, _BOOL):
        check(lib.lv_int_set(number, int(value)), "lv_int_set")
    elif kind == _FLOAT:
        check(lib.lv_float_set(number, float(value)), "lv_float_set")
    elif kind in (_STRING, _TEXT):
        check(lib.lv_string_set(number, narrow(value)), "lv_string_set")
    else:
        block = bytes(value or b"")
        check(lib.lv_data_set(number, block, len(block)), "lv_data_set")


def data(attribute: Union[Attribute, int]) -> bytes:
    """lv_data: the block of a data attribute of the current instance (b"" when empty)."""
    length = ctypes.c_int(0)
    address = lib.lv_data(int(attribute), ctypes.byref(length))
    return ctypes.string_at(address, length.value) if address else b""


def _block(getter: Any) -> Optional[bytes]:
    length = ctypes.c_int(0)
    address = getter(ctypes.byref(length))
    return ctypes.string_at(address, length.value) if address else None


def object_zone() -> Optional[bytes]:
    """lv_object_zone: the current object's zone block, or None."""
    return _block(lib.lv_object_zone)


def object_particles() -> Optional[bytes]:
    """lv_object_particles: the current object's particle block, or None."""
    return _block(lib.lv_object_particles)


def object_mover() -> Optional[bytes]:
    """lv_object_mover: the current object's mover block, or None."""
    return _block(lib.lv_object_mover)


def object_camera() -> Optional[bytes]:
    """lv_object_camera: the current object's camera block, or None."""
    return _block(lib.lv_object_camera)


def world_attribute_get(setting: int) -> Tuple[str, bool]:
    """lv_world_attribute_get: (text, read_only) of world setting 0 to 211."""
    read_only = ctypes.c_int(0)
    buffer = ctypes.create_string_buffer(769)
    check(lib.lv_world_attribute_get(setting, ctypes.byref(read_only), buffer), "lv_world_attribute_get")
    return buffer.value.decode("utf-8", "replace"), bool(read_only.value)


def world_attribute_getW(setting: int) -> Tuple[str, bool]:
    """lv_world_attribute_getW: as world_attribute_get, through UTF-16."""
    read_only = ctypes.c_int(0)
    buffer = (ctypes.c_uint16 * 769)()
    check(lib.lv_world_attribute_getW(setting, ctypes.byref(read_only), buffer), "lv_world_attribute_getW")
    units = bytes(buffer)
    end = next((i for i in range(0, len(units), 2) if units[i:i + 2] == b"\0\0"), len(units))
    return units[:end].decode("utf-16-le", "replace"), bool(read_only.value)


def traffic_count() -> Tuple[int, int]:
    """lv_traffic_count: (received, sent) bytes of the current instance since the last call."""
    received, sent = ctypes.c_int(0), ctypes.c_int(0)
    lib.lv_traffic_count(ctypes.byref(received), ctypes.byref(sent))
    return received.value, sent.value


def _zipper(fn: Any, name: str, source: bytes, capacity: int) -> bytes:
    dest = ctypes.create_string_buffer(max(capacity, 1))
    length = ctypes.c_ulong(len(dest))
    check(fn(dest, ctypes.byref(length), source, len(source)), name)
    return dest.raw[:length.value]


def zip(source: bytes) -> bytes:  # noqa: A001 - the export's name
    """lv_zip: zlib at level 9 (needs an instance)."""
    return _zipper(lib.lv_zip, "lv_zip", source, len(source) + len(source) // 1000 + 64)


def unzip(source: bytes, capacity: int = 1 << 20) -> bytes:
    """lv_unzip: inflates a block of at most capacity bytes."""
    return _zipper(lib.lv_unzip, "lv_unzip", source, capacity)


def _sequence(values: Optional[Sequence[Sequence[int]]], n: int) -> Any:
    grid = (ctypes.c_int * (n * n))()
    if values is not None:
        for row, line in enumerate(values):
            for column, value in enumerate(line):
                grid[row * n + column] = value
    return grid


def query(sector_x: int, sector_z: int, sequence: Optional[Sequence[Sequence[int]]] = None) -> None:
    """lv_query: the 3 x 3 sectors around a sector; sequence rows of sequence numbers, None for all zero."""
    check(lib.lv_query(sector_x, sector_z, _sequence(sequence, 3)), "lv_query")
    _raise_pending()


def query_5x5(sector_x: int, sector_z: int, sequence: Optional[Sequence[Sequence[int]]] = None) -> None:
    """lv_query_5x5: the 5 x 5 sectors around a sector."""
    code = lib.lv_query_5x5(sector_x, sector_z, _sequence(sequence, 5))
    _raise_pending()
    check(code, "lv_query_5x5")


class Instance:
    """One client identity (lv_create). Its attributes are properties
    (bot.login_name, bot.avatar_name, ...); its operations are methods named
    as the exports without lv_ (bot.login(), bot.enter("Beta"), bot.say("Hi")),
    each of which makes the instance current first and raises lv.Error for a
    non-zero reason code."""

    def __init__(self, host: Optional[str] = None, port: int = 0, *, _handle: Optional[int] = None,
                 admin_password: Optional[str] = None):
        self._events: Dict[int, EventHandler] = {}
        self._callbacks: Dict[int, CallbackHandler] = {}
        self._destroyed = False
        if _handle is not None:
            self.handle = _handle
        else:
            out = ctypes.c_void_p()
            if admin_password is not None:
                code = lib.lv_server_admin(narrow(host), port, narrow(admin_password), ctypes.byref(out))
                name = "lv_server_admin"
            else:
                code = lib.lv_create(narrow(host), port, ctypes.byref(out))
                name = "lv_create"
            _raise_pending()
            check(code, name)
            self.handle = out.value or 0
        _instances[self.handle] = self

    @classmethod
    def _adopt(cls, handle: int) -> "Instance":
        return cls(_handle=handle)

    @classmethod
    def server_admin(cls, host: str, port: int, password: str) -> "Instance":
        """lv_server_admin: an instance logged in to a world server's administration port."""
        return cls(host, port, admin_password=password)

    @property
    def destroyed(self) -> bool:
        return self._destroyed

    def make_current(self) -> "Instance":
        """lv_instance_set."""
        if self._destroyed:
            raise Error(445, "lv_instance_set")
        check(lib.lv_instance_set(self.handle), "lv_instance_set")
        return self

    def destroy(self) -> None:
        """lv_destroy: closes the instance; allowed from its own handler. Its memory goes at the next lv.wait."""
        if self._destroyed:
            return
        self.make_current()
        self._destroyed = True
        _instances.pop(self.handle, None)
        check(lib.lv_destroy(), "lv_destroy")

    def __enter__(self) -> "Instance":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.destroy()

    def on_event(self, event: Union[Event, int], handler: Optional[EventHandler] = None) -> Any:
        """Handles an event of this instance only (lv_instance_event_set); usable as a decorator."""
        def install(fn: Optional[EventHandler]) -> Any:
            number = int(event)
            if fn is None:
                self._events.pop(number, None)
            else:
                self._events[number] = fn
            self._install_event(number)
            return fn
        return install if handler is None else install(handler)

    def on_callback(self, callback: Union[Callback, int], handler: Optional[CallbackHandler] = None) -> Any:
        """Handles a callback of this instance only (lv_instance_callback_set); usable as a decorator."""
        def install(fn: Optional[CallbackHandler]) -> Any:
            number = int(callback)
            if fn is None:
                self._callbacks.pop(number, None)
            else:
                self._callbacks[number] = fn
            self._install_callback(number)
            return fn
        return install if handler is None else install(handler)

    def _install_event(self, number: int) -> None:
        self.make_current()
        wanted = number in self._events or number in _global_events
        check(lib.lv_instance_event_set(number, _EVENT_FNS[number] if wanted else None), "lv_instance_event_set")

    def _install_callback(self, number: int) -> None:
        self.make_current()
        wanted = number in self._callbacks or number in _global_callbacks
        check(lib.lv_instance_callback_set(number, _CALLBACK_FNS[number] if wanted else None),
              "lv_instance_callback_set")

    def wait(self) -> None:
        """lv_instance_wait: one pass over this instance only."""
        instance_wait(self)

    def get(self, attribute: Union[Attribute, int]) -> Any:
        """The value of any attribute, by number, typed by its kind."""
        self.make_current()
        return _get(int(attribute))

    def set(self, attribute: Union[Attribute, int], value: Any) -> None:
        """Writes any attribute by number (bool, int, float, str or bytes by its kind)."""
        self.make_current()
        _set(int(attribute), value)

    def query(self, sector_x: int, sector_z: int, sequence: Optional[Sequence[Sequence[int]]] = None) -> None:
        self.make_current()
        query(sector_x, sector_z, sequence)

    def query_5x5(self, sector_x: int, sector_z: int, sequence: Optional[Sequence[Sequence[int]]] = None) -> None:
        self.make_current()
        query_5x5(sector_x, sector_z, sequence)

    def traffic_count(self) -> Tuple[int, int]:
        self.make_current()
        return traffic_count()

    def world_attribute_get(self, setting: int) -> Tuple[str, bool]:
        self.make_current()
        return world_attribute_get(setting)

    def __getattr__(self, name: str) -> Any:
        # The remaining exports, as methods on this instance.
        fn = getattr(_exports, name, None) if not name.startswith("_") else None
        if fn is None or name not in _exports.__all__:
            raise AttributeError(f"{type(self).__name__} has no attribute {name!r}")

        def call(*args: Any) -> Any:
            self.make_current()
            try:
                return fn(*args)
            finally:
                _raise_pending()
        call.__name__ = name
        call.__doc__ = fn.__doc__
        return call

    def __repr__(self) -> str:
        state = "destroyed" if self._destroyed else f"handle {self.handle:#x}"
        return f"<lv.Instance {state}>"


def _attribute_property(number: int) -> property:
    def fget(self: Instance) -> Any:
        self.make_current()
        return _get(number)

    def fset(self: Instance, value: Any) -> None:
        self.make_current()
        _set(number, value)
    return property(fget, fset, doc=f"LV_{Attribute(number).name}")


for _attribute in Attribute:
    setattr(Instance, _attribute.name.lower(), _attribute_property(int(_attribute)))
del _attribute


def instances() -> Iterator[Instance]:
    """The live instances this package knows."""
    return iter(list(_instances.values()))


def current() -> Optional[Instance]:
    """lv_instance: the current instance, or None."""
    return _current()


def sdk_build() -> int:
    return lib.lv_sdk_build()

"""Loading liblv.so.1 and the conversions every export shares."""
from __future__ import annotations

import ctypes
import os
from pathlib import Path
from typing import Optional, Union

from ._names import REASON_TEXTS, Reason

SONAME = "liblv.so.1"


def library_path() -> str:
    """Where liblv comes from: $LV_LIBRARY, a copy next to this package, or the system's loader."""
    explicit = os.environ.get("LV_LIBRARY")
    if explicit:
        return explicit
    beside = Path(__file__).resolve().parent / SONAME
    if beside.exists():
        return str(beside)
    return SONAME


try:
    lib = ctypes.CDLL(library_path())
except OSError as error:
    raise ImportError(f"lv cannot load {library_path()} ({error}); install liblv1, copy {SONAME} next to "
                      "the package or name it in LV_LIBRARY") from error

EVENT_FN = ctypes.CFUNCTYPE(None)
CALLBACK_FN = ctypes.CFUNCTYPE(None, ctypes.c_int)
DEBUG_FN = ctypes.CFUNCTYPE(None, ctypes.c_char_p)


def reason_text(code: int) -> str:
    """The text of any reason code; the number itself for a code without one."""
    return REASON_TEXTS.get(code, str(code))


class Error(Exception):
    """A call of lv answered with a non-zero reason code."""

    def __init__(self, code: int, call: str = ""):
        self.code = code
        try:
            self.reason: Union[Reason, int] = Reason(code)
        except ValueError:
            self.reason = code
        self.call = call
        super().__init__(f"{call}: {reason_text(code)} ({code})" if call else f"{reason_text(code)} ({code})")


def check(code: int, call: str = "") -> None:
    if code != 0:
        raise Error(code, call)


def narrow(text: Optional[str]) -> Optional[bytes]:
    """Narrow arguments travel as UTF-8: the package sets code page 65001 at lv.init."""
    return None if text is None else text.encode("utf-8")


def utf16(text: Optional[str]) -> Optional[ctypes.Array]:
    if text is None:
        return None
    data = text.encode("utf-16-le") + b"\0\0"
    return ctypes.create_string_buffer(data, len(data))


def text_of(value: Optional[bytes]) -> Optional[str]:
    return None if value is None else value.decode("utf-8", "replace")


def wide_text(address: Optional[int]) -> str:
    if not address:
        return ""
    units = ctypes.cast(address, ctypes.POINTER(ctypes.c_uint16))
    n = 0
    while units[n]:
        n += 1
    return ctypes.string_at(address, n * 2).decode("utf-16-le", "replace")

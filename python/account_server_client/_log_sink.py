"""The C library's log lines in Python's ``logging``: every line goes to the logger
``account_server_client`` (trace events to ``account_server_client.trace``), at the level
it maps to, and nowhere else. The package writes nothing to standard error of its own:
its logger has a ``NullHandler``, so the host's logging configuration decides."""
from __future__ import annotations

import atexit
import ctypes
import logging
import threading
from typing import Optional

LOGGER_NAME = "account_server_client"
LOGGER = logging.getLogger(LOGGER_NAME)
LOGGER.addHandler(logging.NullHandler())

# The C interface's levels (ASC_LOG_*).
DEBUG, INFO, WARNING, ERROR = 0, 2, 4, 5

LOG_SINK = ctypes.CFUNCTYPE(None, ctypes.c_int32, ctypes.c_char_p, ctypes.c_char_p,
                            ctypes.c_void_p)

_lock = threading.Lock()
_routed: dict[int, ctypes.CDLL] = {}


def python_level(level: int) -> int:
    """The ``logging`` level of a C level: below INFO is DEBUG, below WARNING INFO,
    below ERROR WARNING, the rest ERROR."""
    if level < INFO:
        return logging.DEBUG
    if level < WARNING:
        return logging.INFO
    if level < ERROR:
        return logging.WARNING
    return logging.ERROR


def _logger_of(module: str) -> logging.Logger:
    return LOGGER if module in ("", LOGGER_NAME) else LOGGER.getChild(module)


def _deliver(level: int, module: Optional[bytes], text: Optional[bytes],
             _user: Optional[int]) -> None:
    try:
        logger = _logger_of((module or b"").decode("utf-8", errors="replace"))
        mapped = python_level(level)
        if logger.isEnabledFor(mapped):
            logger.log(mapped, (text or b"").decode("utf-8", errors="replace"),
                       extra={"asc_level": level})
    except BaseException:  # noqa: B902 - nothing may cross into C, nor reach stderr
        pass


_callback = LOG_SINK(_deliver)
_no_sink = LOG_SINK(0)  # the null function pointer


def route(lib: ctypes.CDLL) -> None:
    """Sends lib's log lines to ``logging``, every level (the loggers filter), once per
    library; undone at exit, before the interpreter can no longer take a call."""
    with _lock:
        if id(lib) in _routed:
            return
        _routed[id(lib)] = lib
        lib.asc_set_log_level(DEBUG)
        lib.asc_set_log_sink(_callback, None)


@atexit.register
def _unroute() -> None:
    with _lock:
        for lib in _routed.values():
            lib.asc_set_log_sink(_no_sink, None)
            lib.asc_set_log_level(WARNING)
        _routed.clear()

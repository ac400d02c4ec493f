"""AccountServerError: a failed call's whole error chain, and one subclass per kind of
failure (the kinds of account-server-client's exit codes)."""
from __future__ import annotations

import ctypes
from dataclasses import dataclass
from typing import Optional, Tuple

# The C interface's own codes (account_server/c_client.h).
NULL_ARGUMENT = 0x02980001
NOT_INITIALIZED = 0x02980002
SETTINGS_VERSION = 0x02980003
INVALID_UTF8 = 0x02980004
ALREADY_INITIALIZED = 0x02980005
OUT_OF_MEMORY = 0x02980006
INTERNAL = 0x02980007


@dataclass(frozen=True)
class ErrorRecord:
    """One record of the chain: the head is the outermost failure, each next its cause."""

    code: int
    message: str
    site: int
    file: str
    function: str
    line: int


class AccountServerError(Exception):
    """A failed call. str() of the exception, and ``message``, is one line that says what
    failed (the line account-server-client prints for it, e.g. "tenant t not found (HTTP
    404)"). ``code`` is the head record's code, ``http_status`` the status of the answer
    involved (0 for none), ``records`` the chain head first (each with its own message),
    ``serialized`` the chain's bytes (those of AccountServer_SerializeError), ``text`` its
    readable form."""

    kind = 1

    def __init__(self, code: int, message: str, http_status: int,
                 records: Tuple[ErrorRecord, ...], serialized: bytes, text: str) -> None:
        super().__init__(message or (text.splitlines()[0] if text else ""))
        self.code = code
        self.message = message
        self.http_status = http_status
        self.records = records
        self.serialized = serialized
        self.text = text

    def __repr__(self) -> str:
        return f"{type(self).__name__}(code=0x{self.code:08X}, http_status={self.http_status})"


class InvalidArgumentError(AccountServerError, ValueError):
    """Refused before anything was sent: by the C interface (a text that is not UTF-8,
    the client not initialized, ...) or by the library (an id that is None or empty, a
    malformed base URL)."""

    kind = 2


class AuthenticationError(AccountServerError):
    """HTTP 401 or 403: the credentials were refused."""

    kind = 3


class NotFoundError(AccountServerError):
    """HTTP 404."""

    kind = 4


class ConflictError(AccountServerError):
    """HTTP 409, e.g. a client registered already."""

    kind = 5


class UnreachableError(AccountServerError):
    """Cannot connect, time-out, TLS failure, no answer, or a 502-504 answer."""

    kind = 6


class UnexpectedAnswerError(AccountServerError):
    """An answer that is not JSON or not as expected."""

    kind = 7


class CancelledError(AccountServerError):
    """Ended by :meth:`Client.stop` (from another thread) while it ran, or made while the
    client was stopped; the server may have received the request."""

    kind = 8


_BY_KIND = {cls.kind: cls for cls in (InvalidArgumentError, AuthenticationError, NotFoundError,
                                      ConflictError, UnreachableError, UnexpectedAnswerError,
                                      CancelledError)}


def _text(raw: bytes) -> str:
    return raw.decode("utf-8", errors="replace")


def from_handle(lib: ctypes.CDLL, handle: int) -> AccountServerError:
    """The exception for an asc_error handle, read whole; the handle is left as it is."""
    records = tuple(
        ErrorRecord(code=lib.asc_error_record_code(handle, i),
                    message=_text(lib.asc_error_record_message(handle, i)),
                    site=lib.asc_error_record_site(handle, i),
                    file=_text(lib.asc_error_record_file(handle, i)),
                    function=_text(lib.asc_error_record_function(handle, i)),
                    line=lib.asc_error_record_line(handle, i))
        for i in range(lib.asc_error_record_count(handle)))
    size = lib.asc_error_serialize(handle, None, 0)
    buffer = ctypes.create_string_buffer(size)
    lib.asc_error_serialize(handle, buffer, size)
    cls = _BY_KIND.get(lib.asc_error_get_kind(handle), AccountServerError)
    return cls(code=lib.asc_error_code(handle), message=_text(lib.asc_error_message(handle)),
               http_status=lib.asc_error_http_status(handle), records=records,
               serialized=buffer.raw, text=_text(lib.asc_error_text(handle)))


def take(lib: ctypes.CDLL, handle: int) -> AccountServerError:
    """The exception for a handle that the caller owns, which it frees."""
    try:
        return from_handle(lib, handle)
    finally:
        lib.asc_error_free(handle)


def raise_for(lib: ctypes.CDLL, handle: Optional[int]) -> None:
    """Raises the handle's exception and frees the handle; nothing for success (None)."""
    if handle:
        raise take(lib, handle)

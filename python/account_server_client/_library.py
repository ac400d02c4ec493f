"""Finding and loading libaccount_server_client_c.so.1, and the C declarations of every
function this package calls (account_server/c_client.h)."""
from __future__ import annotations

import ctypes
import os
import threading
from pathlib import Path
from typing import Optional

from . import _structs as s
from ._log_sink import LOG_SINK

SONAME = "libaccount_server_client_c.so.1"
ENVIRONMENT_VARIABLE = "ASC_C_LIBRARY"

_lock = threading.Lock()
_loaded: dict[str, ctypes.CDLL] = {}


def _candidates(explicit: Optional[str]) -> list[str]:
    """An explicit path, else $ASC_C_LIBRARY, else the copy a wheel carries (_lib/, where
    its $ORIGIN run paths find the libraries it loads), else the library installed beside
    this package (a prefix's lib/ or lib/<triplet>/), else the dynamic loader's search."""
    if explicit:
        return [explicit]
    if os.environ.get(ENVIRONMENT_VARIABLE):
        return [os.environ[ENVIRONMENT_VARIABLE]]
    here = Path(__file__).resolve().parent
    found = [str(here / "_lib" / SONAME)]
    for ancestor in here.parents:
        if ancestor.name == "lib":
            found += [str(p) for p in sorted(ancestor.glob("*/" + SONAME))]
            found += [str(ancestor / SONAME)]
            break
    found = [path for path in found if os.path.exists(path)]
    return found + [SONAME]


def load(explicit: Optional[str] = None) -> ctypes.CDLL:
    """The C library, loaded once per path, with its functions declared."""
    errors = []
    for candidate in _candidates(explicit):
        with _lock:
            if candidate in _loaded:
                return _loaded[candidate]
            try:
                library = ctypes.CDLL(candidate)
            except OSError as error:
                errors.append(f"{candidate}: {error}")
                continue
            _declare(library)
            _loaded[candidate] = library
            return library
    raise OSError("cannot load the account server client C library ("
                  + "; ".join(errors) + f"); set {ENVIRONMENT_VARIABLE} to its path")


def _declare(lib: ctypes.CDLL) -> None:
    error_p = ctypes.c_void_p
    size_t = ctypes.c_size_t
    signatures = {
        "asc_error_code": (ctypes.c_uint32, [error_p]),
        "asc_error_message": (ctypes.c_char_p, [error_p]),
        "asc_error_http_status": (ctypes.c_uint32, [error_p]),
        "asc_error_record_count": (size_t, [error_p]),
        "asc_error_record_code": (ctypes.c_uint32, [error_p, size_t]),
        "asc_error_record_message": (ctypes.c_char_p, [error_p, size_t]),
        "asc_error_record_site": (ctypes.c_uint64, [error_p, size_t]),
        "asc_error_record_file": (ctypes.c_char_p, [error_p, size_t]),
        "asc_error_record_function": (ctypes.c_char_p, [error_p, size_t]),
        "asc_error_record_line": (ctypes.c_uint32, [error_p, size_t]),
        "asc_error_serialize": (size_t, [error_p, ctypes.c_void_p, size_t]),
        "asc_error_text": (ctypes.c_char_p, [error_p]),
        "asc_error_get_kind": (ctypes.c_int, [error_p]),
        "asc_error_free": (None, [error_p]),
        "asc_settings_init": (None, [ctypes.POINTER(s.Settings)]),
        "asc_initialize": (error_p, [ctypes.POINTER(s.Settings)]),
        "asc_run": (error_p, []),
        "asc_stop": (error_p, []),
        "asc_uninitialize": (None, []),
        "asc_get_tenant_info": (error_p, [ctypes.POINTER(s.InfoQuery),
                                          ctypes.POINTER(s.TenantInfo)]),
        "asc_tenant_info_free": (None, [ctypes.POINTER(s.TenantInfo)]),
        "asc_get_agent_info": (error_p, [ctypes.POINTER(s.InfoQuery),
                                         ctypes.POINTER(s.AgentInfo)]),
        "asc_agent_info_free": (None, [ctypes.POINTER(s.AgentInfo)]),
        "asc_get_storage_info": (error_p, [ctypes.POINTER(s.InfoQuery),
                                           ctypes.POINTER(s.StorageInfo)]),
        "asc_storage_info_free": (None, [ctypes.POINTER(s.StorageInfo)]),
        "asc_get_client_secret": (error_p, [ctypes.POINTER(s.InfoQuery),
                                            ctypes.POINTER(s.ClientSecret)]),
        "asc_client_secret_free": (None, [ctypes.POINTER(s.ClientSecret)]),
        "asc_register_auth_client": (error_p, [ctypes.POINTER(s.RegisterParams),
                                               ctypes.POINTER(s.Credentials)]),
        "asc_auth_client_credentials_free": (None, [ctypes.POINTER(s.Credentials)]),
        "asc_unregister_auth_client": (error_p, [ctypes.POINTER(s.UnregisterParams)]),
        "asc_get_client_token": (error_p, [ctypes.POINTER(s.ClientTokenParams),
                                           ctypes.POINTER(s.ClientToken)]),
        "asc_client_token_free": (None, [ctypes.POINTER(s.ClientToken)]),
        "asc_environment_proxy": (size_t, [ctypes.c_char_p, ctypes.c_char_p, size_t]),
        "asc_set_log_sink": (None, [LOG_SINK, ctypes.c_void_p]),
        "asc_set_log_level": (None, [ctypes.c_int32]),
        "asc_version": (ctypes.c_char_p, []),
        "asc_curl_version": (ctypes.c_char_p, []),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes

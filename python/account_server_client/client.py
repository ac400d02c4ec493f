"""Client: the library's one client, as a context manager, with one method per operation."""
from __future__ import annotations

import atexit
import ctypes
import threading
from typing import Any, Callable, List, Optional, Tuple

from . import _calls, _library, _log_sink
from . import _structs as s
from .errors import AccountServerError, from_handle, raise_for, take
from .results import (AgentInfo, AuthClientCredentials, Retry, StorageInfo, TenantInfo)


def _text(value: Optional[str], name: str) -> Optional[bytes]:
    """UTF-8 for the C interface. Lone surrogates pass through as they are, so that the C
    interface refuses them with its own error; a NUL cannot be passed at all."""
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    if "\0" in value:
        raise ValueError(f"{name} holds a NUL character")
    return value.encode("utf-8", errors="surrogatepass")


def _out(raw: Optional[bytes]) -> str:
    return "" if raw is None else raw.decode("utf-8")


class _RetryBridge:
    """An asc_retry for a Retry, with the ctypes callback kept alive for the call. An
    exception in the Python filter means "do not retry"; it is raised after the call."""

    def __init__(self, lib: ctypes.CDLL, retry: Optional[Retry]) -> None:
        self.retry = retry or Retry()
        self.raised: Optional[BaseException] = None
        self.cancelled = False  # the caller was interrupted: no further attempt
        self._lib = lib
        self._callback = s.RETRY_FILTER(self._call) if self.retry.filter else None

    def _call(self, handle: int, _user: Any) -> int:
        if self.cancelled:
            return 0
        try:
            accept = self.retry.filter
            return 1 if accept is not None and accept(from_handle(self._lib, handle)) else 0
        except BaseException as error:  # noqa: B902 - must not cross into C
            if self.raised is None:
                self.raised = error
            return 0

    def fill(self, target: s.Retry) -> None:
        target.enabled = 1 if self.retry.enabled else 0
        target.attempts = self.retry.attempts
        target.delay_seconds = self.retry.delay_seconds
        if self._callback is not None:
            target.filter = self._callback

    def reraise(self) -> None:
        if self.raised is not None:
            raise self.raised


class Client:
    """The account server client library's one client in this process.

    ``with Client(...) as client:`` initializes and runs it, and stops and uninitializes it
    at the end. The keyword arguments are the HTTP client's settings (docs/http-library.md;
    0 or None means the default). ``library`` is the path of libaccount_server_client_c.so.1
    (else $ASC_C_LIBRARY, else the installed library). Only one Client may be open at a time.

    Without ``proxy`` each call goes through the proxy the environment names for its base
    URL (http_proxy, https_proxy, ALL_PROXY, no_proxy, chosen as curl chooses them), unless
    ``trust_env`` is False; ``proxy`` (a URL, "" for none) is used for every call instead.

    Every method may be called from several threads at once: each call releases the GIL
    while it waits, and :meth:`stop` from another thread ends the calls in progress (they
    raise :class:`CancelledError`). On the main thread Ctrl-C ends a call at once with
    KeyboardInterrupt and leaves the client usable. Failures raise
    :class:`AccountServerError` (a subclass by kind).
    """

    def __init__(self, *, max_response_body_mib: int = 0, allow_insecure_tls: bool = False,
                 ca_file: Optional[str] = None, proxy: Optional[str] = None,
                 connect_timeout_seconds: int = 0, connection_attempts: int = 1,
                 pool_size: int = 64, user_agent: Optional[str] = None,
                 request_timeout_seconds: int = 0, client_cert_file: Optional[str] = None,
                 client_key_file: Optional[str] = None, library: Optional[str] = None,
                 trust_env: bool = True) -> None:
        self._lib = _library.load(library)
        _log_sink.route(self._lib)
        self._settings = s.Settings()
        self._lib.asc_settings_init(ctypes.byref(self._settings))
        self._settings.max_response_body_mib = max_response_body_mib
        self._settings.allow_insecure_tls = 1 if allow_insecure_tls else 0
        self._settings.connect_timeout_seconds = connect_timeout_seconds
        self._settings.connection_attempts = connection_attempts
        self._settings.pool_size = pool_size
        self._settings.request_timeout_seconds = request_timeout_seconds
        for name, value in (("ca_file", ca_file), ("proxy", proxy), ("user_agent", user_agent),
                            ("client_cert_file", client_cert_file),
                            ("client_key_file", client_key_file)):
            setattr(self._settings, name, _text(value, name))
        # The proxy the settings hold; None: chosen for each call from the environment.
        self._proxy = proxy or ""
        self._proxy_from_environment = proxy is None and trust_env
        self._open = False
        self._running = False
        self._lock = threading.Lock()  # open and close
        self._state = threading.Lock()  # run and stop, and a stop that ends one call
        self._gate = _calls.CallGate()

    # ---- lifecycle ----

    def open(self) -> "Client":
        """Initializes and runs the client."""
        with self._lock:
            raise_for(self._lib, self._lib.asc_initialize(ctypes.byref(self._settings)))
            try:
                raise_for(self._lib, self._lib.asc_run())
            except AccountServerError:
                self._lib.asc_uninitialize()
                raise
            self._open = self._running = True
            atexit.register(self.close)
        return self

    def run(self) -> None:
        """Opens the client for requests again after :meth:`stop`."""
        with self._state:
            raise_for(self._lib, self._lib.asc_run())
            self._running = True

    def stop(self) -> None:
        """Ends every call in progress (and retry pause), which raise
        :class:`CancelledError`, and refuses new ones until :meth:`run`. Any thread."""
        with self._state:
            self._running = False
            raise_for(self._lib, self._lib.asc_stop())

    def close(self) -> None:
        """Stops and uninitializes the client, once every call has ended (the stop ends
        them); nothing when it is not open. Also at exit, for a client left open."""
        with self._lock:
            if not self._open:
                return
            self._open = False
            atexit.unregister(self.close)
            with self._state:
                self._running = False
                self._lib.asc_error_free(self._lib.asc_stop())
            self._gate.hold()
            try:
                self._lib.asc_uninitialize()
            finally:
                self._gate.release()

    def __enter__(self) -> "Client":
        return self.open()

    def __exit__(self, *_exception: Any) -> None:
        self.close()

    # ---- operations ----

    def _query(self, call: Callable[..., int], result: Any, free: Callable[..., None],
               base_url: str, object_id: str, access_token: str, retry: Optional[Retry]) -> Any:
        query = s.InfoQuery(_text(base_url, "base_url"), _text(object_id, "id"),
                            _text(access_token, "access_token"))
        bridge = _RetryBridge(self._lib, retry)
        bridge.fill(query.retry)
        return self._call(call, result, free, bridge, base_url, ctypes.byref(query))

    def _call(self, call: Callable[..., int], result: Any, free: Optional[Callable[..., None]],
              bridge: Optional[_RetryBridge], base_url: str, *arguments: Any) -> Any:
        """Calls the C function (the GIL is released while it runs), through the proxy for
        base_url, and raises its failure; a filter's own exception is raised instead, from
        the failure it ended. Ctrl-C on the main thread ends the call (_calls.run_call)."""
        if result is not None:
            arguments += (ctypes.byref(result),)

        def discard(handle: Optional[int]) -> None:
            if handle:
                self._lib.asc_error_free(handle)
            elif free is not None:
                free(ctypes.byref(result))

        def interrupted(done: Callable[[float], bool], alone: bool) -> None:
            if bridge is not None:
                bridge.cancelled = True
            if alone:
                self._end_call(done)

        self._enter_through(self._environment_proxy(base_url))
        handle = _calls.run_call(self._gate, call, arguments, discard, interrupted)
        if handle:
            error = take(self._lib, handle)
            if bridge is not None and bridge.raised is not None:
                raise bridge.raised from error
            raise error
        return result

    def _environment_proxy(self, base_url: str) -> Optional[str]:
        """The proxy the environment names for base_url; None when the environment is not
        asked (a proxy was given, trust_env is False, the client is not open)."""
        if not (self._proxy_from_environment and self._open):
            return None
        url = _text(base_url, "base_url")
        proxy = ctypes.create_string_buffer(256)
        length = self._lib.asc_environment_proxy(url, proxy, len(proxy))
        if length >= len(proxy):
            proxy = ctypes.create_string_buffer(length + 1)
            self._lib.asc_environment_proxy(url, proxy, len(proxy))
        return proxy.value.decode("utf-8", errors="surrogateescape")

    def _enter_through(self, proxy: Optional[str]) -> None:
        """Enters the gate as a call that goes through proxy (None: whatever the client
        has). The library has one proxy for all calls, so another one means a new client
        once the calls in progress have ended; the calls after it wait meanwhile."""
        self._gate.enter()
        if proxy is None or proxy == self._proxy:
            return
        self._gate.leave()
        self._gate.hold()
        entered = False
        try:
            if self._open and proxy != self._proxy:
                self._recreate(proxy)
            entered = True
        finally:
            self._gate.release(enter=entered)

    def _recreate(self, proxy: str) -> None:
        """Uninitializes the client and initializes it again with proxy, running again if
        it ran; with the old proxy again when the new one is refused."""
        with self._state:
            if self._running:
                self._lib.asc_error_free(self._lib.asc_stop())
            self._lib.asc_uninitialize()
            old = self._proxy
            self._settings.proxy = _text(proxy, "proxy") or None
            handle = self._lib.asc_initialize(ctypes.byref(self._settings))
            if handle:
                self._settings.proxy = _text(old, "proxy") or None
                self._lib.asc_error_free(self._lib.asc_initialize(ctypes.byref(self._settings)))
            else:
                self._proxy = proxy
            if self._running:
                self._lib.asc_error_free(self._lib.asc_run())
            raise_for(self._lib, handle)

    def _end_call(self, done: Callable[[float], bool]) -> None:
        """Ends the one call in progress, exchange or retry pause, by a stop that the
        caller does not see: the client runs again at once."""
        with self._state:
            if not self._running:
                return  # stopped already: the call has ended or is ending
            self._lib.asc_error_free(self._lib.asc_stop())
            try:
                _calls.wait_stopped(done)
            finally:
                self._lib.asc_error_free(self._lib.asc_run())

    def _taken(self, free: Callable[..., None], result: Any, names: Tuple[str, ...]) -> List[str]:
        try:
            return [_out(getattr(result, name)) for name in names]
        finally:
            free(ctypes.byref(result))

    def get_tenant_info(self, *, base_url: str, tenant_id: str, access_token: str,
                        retry: Optional[Retry] = None) -> TenantInfo:
        """GET {base_url}/api/account_server/v2/tenants/{tenant_id}."""
        lib = self._lib
        result = self._query(lib.asc_get_tenant_info, s.TenantInfo(), lib.asc_tenant_info_free,
                             base_url, tenant_id, access_token, retry)
        return TenantInfo(*self._taken(lib.asc_tenant_info_free, result, ("name", "parent_id")))

    def get_agent_info(self, *, base_url: str, agent_id: str, access_token: str,
                       retry: Optional[Retry] = None) -> AgentInfo:
        """GET .../clients/{agent_id}; the client must be an agent."""
        lib = self._lib
        result = self._query(lib.asc_get_agent_info, s.AgentInfo(), lib.asc_agent_info_free,
                             base_url, agent_id, access_token, retry)
        return AgentInfo(*self._taken(lib.asc_agent_info_free, result,
                                      ("tenant_id", "agent_type", "hostname")))

    def get_storage_info(self, *, base_url: str, storage_id: str, access_token: str,
                         retry: Optional[Retry] = None) -> StorageInfo:
        """GET .../infra/{storage_id}; it must have the supported capability."""
        lib = self._lib
        result = self._query(lib.asc_get_storage_info, s.StorageInfo(),
                             lib.asc_storage_info_free, base_url, storage_id, access_token, retry)
        return StorageInfo(*self._taken(lib.asc_storage_info_free, result, ("name", "url")))

    def get_client_secret(self, *, base_url: str, client_id: str, access_token: str,
                          retry: Optional[Retry] = None) -> str:
        """GET .../clients/{client_id}: the client's secret."""
        lib = self._lib
        result = self._query(lib.asc_get_client_secret, s.ClientSecret(),
                             lib.asc_client_secret_free, base_url, client_id, access_token, retry)
        return self._taken(lib.asc_client_secret_free, result, ("client_secret",))[0]

    def register_auth_client(self, *, base_url: str, client_id: str, tenant_id: str,
                             type: str, agent_type: str, hostname: str,
                             token_endpoint_auth_method: str,
                             authorization: str) -> AuthClientCredentials:
        """POST .../clients, sent once. ``authorization`` is the whole Authorization value
        ("Bearer <token>")."""
        lib = self._lib
        values = dict(base_url=base_url, client_id=client_id, tenant_id=tenant_id, type=type,
                      agent_type=agent_type, hostname=hostname,
                      token_endpoint_auth_method=token_endpoint_auth_method,
                      authorization=authorization)
        params = s.RegisterParams(**{k: _text(v, k) for k, v in values.items()})
        result = self._call(lib.asc_register_auth_client, s.Credentials(),
                            lib.asc_auth_client_credentials_free, None, base_url,
                            ctypes.byref(params))
        return AuthClientCredentials(*self._taken(
            lib.asc_auth_client_credentials_free, result,
            ("client_id", "client_secret", "registration_access_token")))

    def unregister_auth_client(self, *, base_url: str, client_id: str,
                               authorization: str) -> None:
        """DELETE .../clients/{client_id}, sent once."""
        params = s.UnregisterParams(_text(base_url, "base_url"), _text(client_id, "client_id"),
                                    _text(authorization, "authorization"))
        self._call(self._lib.asc_unregister_auth_client, None, None, None, base_url,
                   ctypes.byref(params))

    def get_client_token(self, *, base_url: str, client_id: str, client_secret: str,
                         scope: str = "", user_agent: str = "",
                         retry: Optional[Retry] = None) -> str:
        """POST {base_url}/idp/token (OAuth 2.0 client credentials): the access token.
        Sent once unless ``retry.enabled``."""
        lib = self._lib
        params = s.ClientTokenParams(_text(base_url, "base_url"), _text(client_id, "client_id"),
                                     _text(client_secret, "client_secret"),
                                     _text(scope, "scope"), _text(user_agent, "user_agent"))
        bridge = _RetryBridge(lib, retry)
        bridge.fill(params.retry)
        result = self._call(lib.asc_get_client_token, s.ClientToken(), lib.asc_client_token_free,
                            bridge, base_url, ctypes.byref(params))
        return self._taken(lib.asc_client_token_free, result, ("access_token",))[0]


def version(library: Optional[str] = None) -> str:
    """The C library's version."""
    text: bytes = _library.load(library).asc_version()
    return text.decode()


def curl_version(library: Optional[str] = None) -> str:
    """The version of the libcurl the library runs on."""
    text: bytes = _library.load(library).asc_curl_version()
    return text.decode()

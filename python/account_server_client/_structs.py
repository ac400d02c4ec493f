"""The structs of account_server/c_client.h as ctypes structures, member for member."""
import ctypes

SETTINGS_VERSION = 1

c_char_p = ctypes.c_char_p
c_int32 = ctypes.c_int32
c_uint32 = ctypes.c_uint32


class Settings(ctypes.Structure):
    _fields_ = [
        ("struct_size", c_uint32),
        ("version", c_uint32),
        ("max_response_body_mib", ctypes.c_uint16),
        ("allow_insecure_tls", c_int32),
        ("ca_file", c_char_p),
        ("proxy", c_char_p),
        ("connect_timeout_seconds", c_int32),
        ("connection_attempts", c_int32),
        ("pool_size", c_int32),
        ("user_agent", c_char_p),
        ("request_timeout_seconds", c_int32),
        ("client_cert_file", c_char_p),
        ("client_key_file", c_char_p),
    ]


RETRY_FILTER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Retry(ctypes.Structure):
    _fields_ = [
        ("enabled", c_int32),
        ("attempts", c_int32),
        ("delay_seconds", c_uint32),
        ("filter", RETRY_FILTER),
        ("filter_user", ctypes.c_void_p),
    ]


class InfoQuery(ctypes.Structure):
    _fields_ = [("base_url", c_char_p), ("id", c_char_p), ("access_token", c_char_p),
                ("retry", Retry)]


class TenantInfo(ctypes.Structure):
    _fields_ = [("name", c_char_p), ("parent_id", c_char_p)]


class AgentInfo(ctypes.Structure):
    _fields_ = [("tenant_id", c_char_p), ("agent_type", c_char_p), ("hostname", c_char_p)]


class StorageInfo(ctypes.Structure):
    _fields_ = [("name", c_char_p), ("url", c_char_p)]


class ClientSecret(ctypes.Structure):
    _fields_ = [("client_secret", c_char_p)]


class RegisterParams(ctypes.Structure):
    _fields_ = [(name, c_char_p) for name in (
        "base_url", "client_id", "tenant_id", "type", "agent_type", "hostname",
        "token_endpoint_auth_method", "authorization")]


class Credentials(ctypes.Structure):
    _fields_ = [("client_id", c_char_p), ("client_secret", c_char_p),
                ("registration_access_token", c_char_p)]


class UnregisterParams(ctypes.Structure):
    _fields_ = [("base_url", c_char_p), ("client_id", c_char_p), ("authorization", c_char_p)]


class ClientTokenParams(ctypes.Structure):
    _fields_ = [("base_url", c_char_p), ("client_id", c_char_p), ("client_secret", c_char_p),
                ("scope", c_char_p), ("user_agent", c_char_p), ("retry", Retry)]


class ClientToken(ctypes.Structure):
    _fields_ = [("access_token", c_char_p)]

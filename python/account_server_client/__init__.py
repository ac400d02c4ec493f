"""The account server client library for Python, over its C interface with ctypes.

    from account_server_client import Client, Retry, NotFoundError

    with Client(request_timeout_seconds=30) as client:
        tenant = client.get_tenant_info(base_url=url, tenant_id="t1", access_token=token)

See docs/python.md of the repository.
"""
from .client import Client, curl_version, version
from .errors import (AccountServerError, AuthenticationError, CancelledError, ConflictError,
                     ErrorRecord, InvalidArgumentError, NotFoundError, UnexpectedAnswerError,
                     UnreachableError)
from .results import AgentInfo, AuthClientCredentials, Retry, StorageInfo, TenantInfo

__version__ = "1.0.0"

__all__ = [
    "AccountServerError", "AgentInfo", "AuthClientCredentials", "AuthenticationError",
    "CancelledError", "Client", "ConflictError", "ErrorRecord", "InvalidArgumentError", "NotFoundError", "Retry",
    "StorageInfo", "TenantInfo", "UnexpectedAnswerError", "UnreachableError", "curl_version",
    "version",
]

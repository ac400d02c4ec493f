"""What the operations return, and the retry policy they take."""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import TYPE_CHECKING, Callable, Optional

if TYPE_CHECKING:
    from .errors import AccountServerError


@dataclass(frozen=True)
class TenantInfo:
    name: str
    parent_id: str


@dataclass(frozen=True)
class AgentInfo:
    tenant_id: str
    agent_type: str
    hostname: str


@dataclass(frozen=True)
class StorageInfo:
    name: str
    url: str


@dataclass(frozen=True)
class AuthClientCredentials:
    """A registered client's credentials; the secrets stay out of repr()."""

    client_id: str
    client_secret: str = field(repr=False)
    registration_access_token: str = field(repr=False)


@dataclass(frozen=True)
class Retry:
    """An operation's retry policy.

    ``attempts`` counts every exchange, the first included; ``delay_seconds`` is the pause
    before each further one (``Client.stop()`` ends it). ``filter`` decides for each failed
    attempt: called with the attempt's failure (an :class:`AccountServerError`; for a failure
    that came with an answer, a status error with its ``http_status``) on the calling thread,
    it returns True to retry. ``None`` keeps the built-in rule: retry only when the server
    could not be reached or answered 502. ``enabled`` matters to the token request only,
    which sends exactly once unless it is True.
    """

    attempts: int = 1
    delay_seconds: int = 0
    filter: Optional[Callable[["AccountServerError"], bool]] = None
    enabled: bool = False

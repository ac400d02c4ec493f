"""Retry policies with Python filters, and concurrent calls from threads."""
import threading
import time

import pytest

from account_server_client import AccountServerError, Retry, UnreachableError
from conftest import TOKEN

BUSY_TWICE = {"action": "status", "status": 503, "count": 2,
              "path_prefix": "/api/account_server/v2/tenants/"}


def tenant(client, url, retry=None):
    return client.get_tenant_info(base_url=url, tenant_id="tenant-1", access_token=TOKEN,
                                  retry=retry)


def test_callable_filter_retries_what_it_chooses(client, server):
    seen = []

    def busy(error):
        seen.append((error.code, error.http_status, type(error).__name__))
        return error.http_status == 503

    server.add_fault(**BUSY_TWICE)
    assert tenant(client, server.url, Retry(attempts=3, filter=busy)).name == "Python Tenant"
    assert seen == [(0x02470012, 503, "UnreachableError")] * 2
    assert server.request_count() == 3


def test_builtin_rule_and_refusing_filter_send_once(client, server):
    for retry in (Retry(attempts=3), Retry(attempts=3, filter=lambda error: False)):
        server.reset()
        server.add_fault(**BUSY_TWICE)
        with pytest.raises(UnreachableError):
            tenant(client, server.url, retry)
        assert server.request_count() == 1


def test_filter_exception_reaches_the_caller(client, server):
    def broken(error):
        raise KeyError("filter bug")

    server.add_fault(**BUSY_TWICE)
    with pytest.raises(KeyError) as raised:
        tenant(client, server.url, Retry(attempts=3, filter=broken))
    assert isinstance(raised.value.__cause__, AccountServerError)
    assert server.request_count() == 1


def test_token_retries_only_when_enabled(client, server):
    fault = {"action": "status", "status": 502, "count": 2, "path_prefix": "/idp/token"}
    arguments = dict(base_url=server.url, client_id="agent-1",
                     client_secret="agent-1-secret-value")
    server.add_fault(**fault)
    with pytest.raises(UnreachableError):
        client.get_client_token(**arguments, retry=Retry(attempts=3))
    server.reset()
    server.add_fault(**fault)
    assert client.get_client_token(**arguments, retry=Retry(attempts=3, enabled=True))
    assert server.request_count() == 3


def test_eight_threads_run_concurrently(client, server):
    # Each answer waits 400 ms at the server: eight calls in turn would take 3.2 s.
    server.add_fault(action="delay", delay_ms=400, count=0)
    results, failures = [], []

    def call():
        try:
            results.append(tenant(client, server.url).name)
        except Exception as error:  # reported below
            failures.append(error)

    threads = [threading.Thread(target=call) for _ in range(8)]
    start = time.monotonic()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    elapsed = time.monotonic() - start
    assert not failures and results == ["Python Tenant"] * 8
    assert elapsed < 2.4, f"eight calls took {elapsed:.2f} s: they did not overlap"

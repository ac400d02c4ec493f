"""Failures: their kinds as exception classes, and what an exception holds."""
import pytest

from account_server_client import (AccountServerError, AuthenticationError, Client,
                                   ConflictError, InvalidArgumentError, NotFoundError,
                                   UnexpectedAnswerError, UnreachableError, errors)
from conftest import TOKEN


def tenant(client, url, tenant_id="tenant-1", token=TOKEN):
    return client.get_tenant_info(base_url=url, tenant_id=tenant_id, access_token=token)


@pytest.mark.parametrize("fault, call, expected, status, line", [
    (None, lambda c, url: tenant(c, url, token="wrong-token-value"), AuthenticationError, 401,
     "tenant tenant-1: the credentials were refused (HTTP 401)"),
    ({"action": "status", "status": 403}, tenant, AuthenticationError, 403,
     "tenant tenant-1: access denied (HTTP 403)"),
    (None, lambda c, url: tenant(c, url, "missing"), NotFoundError, 404,
     "tenant missing not found (HTTP 404)"),
    ({"action": "status", "status": 409}, tenant, ConflictError, 409,
     "tenant tenant-1: conflict (HTTP 409)"),
    ({"action": "status", "status": 503}, tenant, UnreachableError, 503,
     "{server} is unavailable (HTTP 503)"),
    ({"action": "drop"}, tenant, UnreachableError, 0, "the exchange with {server} failed: "),
    (None, lambda c, url: tenant(c, "http://127.0.0.1:1"), UnreachableError, 0,
     "cannot connect to 127.0.0.1:1: connection refused; is the server running at 127.0.0.1:1?"),
    ({"action": "malformed"}, tenant, UnexpectedAnswerError, 0,
     "the answer for tenant tenant-1 is not JSON"),
    (None, lambda c, url: c.get_agent_info(base_url=url, agent_id="service-1",
                                           access_token=TOKEN), UnexpectedAnswerError, 0,
     "client service-1 is not an agent"),
    ({"action": "status", "status": 500}, tenant, AccountServerError, 500,
     "tenant tenant-1: the server answered with an error (HTTP 500)"),
])
def test_kinds(client, server, fault, call, expected, status, line):
    """Each kind's class, status and the one line account-server-client prints for it."""
    if fault:
        server.add_fault(**fault)
    with pytest.raises(AccountServerError) as raised:
        call(client, server.url)
    assert type(raised.value) is expected
    assert raised.value.http_status == status
    assert str(raised.value).startswith(line.format(server=server.url[len("http://"):]))
    assert str(raised.value) == raised.value.message


def test_exception_holds_the_chain(client, server):
    with pytest.raises(NotFoundError) as raised:
        tenant(client, server.url, "missing")
    error = raised.value
    assert error.code == error.records[0].code == 0x00040011
    assert str(error) == "tenant missing not found (HTTP 404)"
    assert error.records[0].message == ""  # the head record's own message
    assert [r.code for r in error.records][1] == 0x0295002E
    assert "response: 404" in error.records[1].message
    assert all(r.site and r.file and r.function and r.line for r in error.records)
    assert error.serialized[:1] == b"\x01" and len(error.serialized) > 40
    assert error.serialized[1:5] == (0x00040011).to_bytes(4, "little")
    assert error.text.startswith("error 0x00040011: ")
    assert TOKEN not in error.text


def test_bad_input_sends_nothing(client, server):
    with pytest.raises(InvalidArgumentError) as raised:
        tenant(client, server.url, "tenant-\udcff")  # a lone surrogate: not UTF-8
    assert raised.value.code == errors.INVALID_UTF8
    assert "query.id" in str(raised.value)
    assert isinstance(raised.value, ValueError)
    with pytest.raises(ValueError, match="NUL"):
        tenant(client, server.url, "tenant\0-1")
    with pytest.raises(TypeError):
        tenant(client, server.url, 42)
    assert server.request_count() == 0


@pytest.mark.parametrize("call, line", [
    (lambda c, url: tenant(c, url, None), "The tenant id is empty; the request was not sent."),
    (lambda c, url: tenant(c, url, ""), "The tenant id is empty; the request was not sent."),
    (lambda c, url: c.get_storage_info(base_url=url, storage_id="", access_token=TOKEN),
     "The storage id is empty; the request was not sent."),
    (lambda c, url: c.register_auth_client(
        base_url=url, client_id="c-new", tenant_id=None, type="agent", agent_type="",
        hostname="", token_endpoint_auth_method="none", authorization="Bearer x"),
     "The tenant id is empty; the request was not sent."),
    (lambda c, url: c.unregister_auth_client(base_url=url, client_id=None,
                                             authorization="Bearer x"),
     "The client id is empty; the request was not sent."),
    (lambda c, url: c.get_client_token(base_url=url, client_id="", client_secret="s"),
     "The client id is empty; the request was not sent."),
    (lambda c, url: tenant(c, url[len("http://"):]),
     "The base URL does not start with http:// or https://; the request was not sent."),
    (lambda c, url: tenant(c, url + "?x=1"),
     'The base URL holds a query or a fragment ("?" or "#"); the request was not sent.'),
    (lambda c, url: tenant(c, None),
     "The base URL does not start with http:// or https://; the request was not sent."),
])
def test_bad_ids_and_base_urls_send_nothing(client, server, call, line):
    """The library refuses them for every host; here they are invalid arguments."""
    with pytest.raises(InvalidArgumentError) as raised:
        call(client, server.url)
    assert isinstance(raised.value, ValueError)
    assert str(raised.value) == line
    assert server.request_count() == 0


def test_not_initialized_and_twice(server):
    closed = Client()
    with pytest.raises(InvalidArgumentError) as raised:
        tenant(closed, server.url)
    assert raised.value.code == errors.NOT_INITIALIZED
    with Client():
        with pytest.raises(InvalidArgumentError) as raised:
            Client().open()
        assert raised.value.code == errors.ALREADY_INITIALIZED
    assert server.request_count() == 0

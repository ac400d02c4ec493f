"""Proxies from the environment: chosen for each call's base URL as curl chooses them,
trust_env=False and proxy= to decide otherwise, credentials in the proxy's URL."""
import pytest

from account_server_client import Client, UnreachableError
from conftest import TOKEN

PROXY_VARIABLES = ("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                   "ALL_PROXY", "no_proxy", "NO_PROXY")


@pytest.fixture(autouse=True)
def no_proxy_variables(monkeypatch):
    for name in PROXY_VARIABLES:
        monkeypatch.delenv(name, raising=False)


def tenant(client, url):
    return client.get_tenant_info(base_url=url, tenant_id="tenant-1", access_token=TOKEN).name


def test_each_call_takes_the_proxy_of_its_base_url(client, server, proxy, monkeypatch):
    monkeypatch.setenv("http_proxy", proxy.url)
    monkeypatch.setenv("no_proxy", "localhost, 127.0.0.1")
    elsewhere = "http://127.0.0.2:9"  # nobody there: only the proxy answers for it
    assert [tenant(client, url) for url in (server.url, elsewhere, server.url, elsewhere)] == [
        "Python Tenant", "Proxied", "Python Tenant", "Proxied"]
    assert [line for line, _ in proxy.seen] == [
        f"GET {elsewhere}/api/account_server/v2/tenants/tenant-1 HTTP/1.1"] * 2
    monkeypatch.delenv("no_proxy")
    assert tenant(client, server.url) == "Proxied"  # read again for every call


@pytest.mark.parametrize("settings, variables, proxied", [
    ({}, {"ALL_PROXY": "{proxy}"}, True),
    ({}, {"HTTP_PROXY": "{proxy}"}, False),  # as curl: never the upper-case name for http
    ({}, {"https_proxy": "{proxy}"}, False),
    ({"trust_env": False}, {"http_proxy": "{proxy}"}, False),
    ({"proxy": "{proxy}"}, {"http_proxy": "http://127.0.0.1:1"}, True),
    ({"proxy": ""}, {"http_proxy": "{proxy}"}, False),
])
def test_trust_env_and_proxy_decide(server, proxy, monkeypatch, settings, variables, proxied):
    for name, value in variables.items():
        monkeypatch.setenv(name, value.format(proxy=proxy.url))
    settings = {k: v.format(proxy=proxy.url) if isinstance(v, str) else v
                for k, v in settings.items()}
    with Client(**settings) as client:
        assert tenant(client, server.url) == ("Proxied" if proxied else "Python Tenant")
    assert len(proxy.seen) == (1 if proxied else 0)


def test_credentials_in_the_proxy_url_reach_the_proxy_and_no_message(client, server, proxy,
                                                                      monkeypatch):
    host_port = proxy.url[len("http://"):]
    monkeypatch.setenv("http_proxy", f"http://u%40x:p%3Aw@{host_port}")
    assert tenant(client, server.url) == "Proxied"
    assert proxy.seen[-1][1] == "Basic dUB4OnA6dw=="  # u@x:p:w
    monkeypatch.setenv("http_proxy", "http://user:pw-9x@127.0.0.1:1")
    with pytest.raises(UnreachableError) as raised:
        tenant(client, server.url)
    assert str(raised.value) == ("cannot connect to the proxy 127.0.0.1:1: connection refused; "
                                 "is the proxy running at 127.0.0.1:1?")

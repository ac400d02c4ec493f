"""Names that cannot be resolved: NXDOMAIN, no resolver, SERVFAIL, a slow resolver. Each
ends within its bound, and the command-line host says it could not resolve the name."""
import json

import pytest

from conftest import CONNECT_FAILED, TIMED_OUT, cli, report
from services import ScriptedPeer

CONNECT_TIMEOUT = 3


@pytest.fixture
def dns_host(network):
    host = network.host("dns")
    yield host
    host.set_resolver(network.host("resolver").ipv4)


@pytest.fixture(scope="module")
def bad_resolvers(testnet):
    servfail = ScriptedPeer(testnet.host("badns"), testnet.workdir / "badns", "dns", "servfail")
    slow = ScriptedPeer(testnet.host("slowdns"), testnet.workdir / "slowdns", "dns", "slow",
                        "1.2", testnet.host("s1").ipv4)
    servfail.wait_listening(53, udp=True)
    slow.wait_listening(53, udp=True)
    return {"servfail": testnet.host("badns").ipv4, "slow": testnet.host("slowdns").ipv4}


def resolve_failure(host, name: str, bound: float):
    done = cli(host, "tenant", "--base-url", f"http://{name}", "--id", "tenant-1",
               "--connect-timeout", str(CONNECT_TIMEOUT), timeout=bound + 10)
    assert done.returncode == 6, (done.returncode, done.stderr)
    error = json.loads(done.stderr.strip().splitlines()[-1])["error"]
    assert done.elapsed < bound, done.elapsed
    assert "resolve" in error["message"], error["message"]
    return done, error


# (case, resolver, name, bound in seconds, libhttp's code)
CASES = [
    ("NXDOMAIN", "dnsmasq", "no-such-name.test", 2, CONNECT_FAILED),
    ("no resolver answers", "dead", "accounts.test", CONNECT_TIMEOUT + 1.5, TIMED_OUT),
    ("SERVFAIL", "servfail", "accounts.test", CONNECT_TIMEOUT + 1.5, CONNECT_FAILED),
]


@pytest.mark.parametrize("case,resolver,name,bound,code", CASES, ids=[c[0] for c in CASES])
def test_a_name_that_cannot_be_resolved_fails_in_time_saying_so(network, dns_host, bad_resolvers,
                                                                case, resolver, name, bound,
                                                                code):
    addresses = {"dnsmasq": network.host("resolver").ipv4, "dead": "10.201.250.250",
                 **bad_resolvers}
    dns_host.set_resolver(addresses[resolver])
    done, error = resolve_failure(dns_host, name, bound)
    report(f"DNS: {case}", elapsed=done.elapsed, message=error["message"])
    assert int(error["code"], 16) == code


def test_a_slow_resolver_within_the_connect_time_out_is_waited_for(network, dns_host,
                                                                   bad_resolvers):
    dns_host.set_resolver(bad_resolvers["slow"])
    done = cli(dns_host, "tenant", "--base-url", "http://accounts.test", "--id", "tenant-1",
               "--connect-timeout", str(CONNECT_TIMEOUT))
    report("DNS: slow resolver (1.2 s)", elapsed=done.elapsed)
    assert done.returncode == 0, done.stderr
    assert 1.2 <= done.elapsed < CONNECT_TIMEOUT + 1.5

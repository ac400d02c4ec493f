"""A server that moves while the old one is still up: new calls reach the new address within
the DNS cache time-out plus the maximum connection age, or at once after Connection: close."""
import time

from conftest import DNS_CACHE_SECONDS, MAX_CONNECTION_AGE_SECONDS, report
from services import PLAIN_CLOSE


def calls_until_moved(network, probe, url: str, bound: float) -> float:
    """Calls once a second after the move; the seconds until s2 answered."""
    network.dns.move("moving.test", [network.host("s2").ipv4])
    moved_at = time.monotonic()
    while time.monotonic() - moved_at < bound:
        answer = probe.tenant(url)
        assert answer["ok"], answer
        if answer["result"]["name"] == "Tenant on s2":
            return time.monotonic() - moved_at
        time.sleep(1)
    raise AssertionError(f"no call reached the new server within {bound:g} s")


def test_a_server_that_moves_is_reached_within_the_connection_age(network, probe_in):
    probe = probe_in("move", request_timeout_seconds=10)
    assert probe.tenant("https://moving.test")["result"]["name"] == "Tenant on s3"
    bound = MAX_CONNECTION_AGE_SECONDS + DNS_CACHE_SECONDS + 5
    took = calls_until_moved(network, probe, "https://moving.test", bound)
    report("moved, old server up", seconds_to_new_server=took, bound=bound)


def test_connection_close_sends_the_next_call_to_the_new_address(network, probe_in):
    probe = probe_in("close", request_timeout_seconds=10)
    url = f"http://moving.test:{PLAIN_CLOSE}"
    assert probe.tenant(url)["result"]["name"] == "Tenant on s3"
    bound = DNS_CACHE_SECONDS + 5
    took = calls_until_moved(network, probe, url, bound)
    report("moved, old server answers Connection: close", seconds_to_new_server=took,
           bound=bound)

"""Peers that vanish, refuse, or silently forget a pooled connection."""
import time

from conftest import (CONNECT_FAILED, DEAD_CONNECTION_SECONDS, DNS_CACHE_SECONDS, NOT_AVAILABLE,
                      STOPPED, TIMED_OUT, report)

TENANT_PATH = "/api/account_server/v2/tenants/"
REQUEST_TIMEOUT = 4
# A fresh connection's call, plus the time to find the pooled one dead, with margin.
FRESH_CALL_MARGIN = 0.5


def test_a_peer_that_vanishes_mid_request_ends_the_call_at_its_time_out(network, probe_in):
    network.servers["s1"].add_fault(action="delay", delay_ms=3000, path_prefix=TENANT_PATH,
                                    count=0)
    probe = probe_in("vanish", request_timeout_seconds=REQUEST_TIMEOUT)
    probe.start_tenant("http://accounts.test")
    time.sleep(0.5)  # the request is at the server, waiting for its answer
    network.net.blackhole(network.host("s1"))
    timed_out = probe.finish(timeout=REQUEST_TIMEOUT + 5)

    probe.start_tenant("http://accounts.test", stop_after=1.0)
    stopped = probe.finish(timeout=REQUEST_TIMEOUT + 5)
    report("peer vanished mid-request", timed_out_after=timed_out["elapsed"],
           stopped_after=stopped["elapsed"])
    assert not timed_out["ok"] and timed_out["codes"][:2] == [NOT_AVAILABLE, TIMED_OUT], timed_out
    assert REQUEST_TIMEOUT - 0.6 <= timed_out["elapsed"] < REQUEST_TIMEOUT + 1.5
    assert not stopped["ok"] and stopped["codes"][:2] == [NOT_AVAILABLE, STOPPED], stopped
    assert stopped["elapsed"] < 1.5


def test_a_refused_connection_fails_at_once(network, probe_in):
    network.host("s1").reset_new_connections(443)
    probe = probe_in("refused", request_timeout_seconds=REQUEST_TIMEOUT)
    refused = probe.tenant("https://accounts.test")
    report("refused", elapsed=refused["elapsed"])
    assert not refused["ok"] and refused["codes"][:2] == [NOT_AVAILABLE, CONNECT_FAILED], refused
    assert refused["elapsed"] < 1.0


def test_a_pooled_connection_a_nat_forgot_costs_about_a_second(network, probe_in):
    host = network.host("nat")
    probe = probe_in("nat", request_timeout_seconds=20)
    warm = probe.tenant("https://accounts.test")
    assert warm["ok"], warm
    ports = host.tcp_connections(443)
    assert len(ports) == 1, ports
    network.net.drop_connection(host, ports[0])
    after = probe.tenant("https://accounts.test")
    report("NAT forgot the pooled connection", first_call=warm["elapsed"],
           next_call=after["elapsed"])
    assert after["ok"], after
    assert after["elapsed"] < warm["elapsed"] + DEAD_CONNECTION_SECONDS + FRESH_CALL_MARGIN


def test_a_pooled_connection_to_a_vanished_server_whose_name_moved_costs_about_a_second(
        network, probe_in):
    probe = probe_in("dead", request_timeout_seconds=20)
    warm = probe.tenant("https://moving.test")
    assert warm["ok"] and warm["result"]["name"] == "Tenant on s3", warm
    # The operator's move takes longer than the name's cache time: the name is asked again.
    time.sleep(DNS_CACHE_SECONDS + 1)
    network.net.blackhole(network.host("s3"))
    network.dns.move("moving.test", [network.host("s2").ipv4])
    after = probe.tenant("https://moving.test")
    report("server vanished, name moved", first_call=warm["elapsed"], next_call=after["elapsed"])
    assert after["ok"] and after["result"]["name"] == "Tenant on s2", after
    assert after["elapsed"] < warm["elapsed"] + DEAD_CONNECTION_SECONDS + FRESH_CALL_MARGIN

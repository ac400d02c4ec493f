"""IPv6 that does not work: a name with an AAAA record on a blackholed path and an A record
that works is reached over IPv4 within the happy-eyeballs delay, not the connect time-out."""
from conftest import cli, report

# libcurl's happy-eyeballs delay is 200 ms; the bound leaves room for a loaded machine.
BOUND = 1.0


def test_a_name_whose_ipv6_path_is_blackholed_is_reached_over_ipv4(network, probe_in):
    network.net.drop_ipv6(network.host("s1"))
    probe = probe_in("six", request_timeout_seconds=20)
    answer = probe.tenant("https://dual.test")
    by_cli = cli(network.host("six"), "tenant", "--base-url", "https://dual.test", "--ca-file",
                 str(network.certificates["ca"]), "--id", "tenant-1")
    report("IPv6 blackholed", library_call=answer["elapsed"], cli_call=by_cli.elapsed)
    assert answer["ok"], answer
    assert answer["elapsed"] < BOUND
    assert by_cli.returncode == 0, by_cli.stderr
    assert by_cli.elapsed < BOUND + 0.5

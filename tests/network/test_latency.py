"""Latency: at 100 ms ± 20 ms round trip every operation succeeds; a warm call costs about
one round trip, a cold TLS call its handshake's, and a second connection resumes the TLS
session of the first."""
import statistics
import time

from conftest import TOKEN, cli, report
from services import LOCAL_SERVER, TLS_SHORT_IDLE

RTT = 0.100


def ping_rtt(host, address) -> float:
    out = host.run("ping", "-c", "5", "-i", "0.2", "-q", address).stdout
    return float(out.rsplit("=", 1)[1].split("/")[1]) / 1000


def test_every_operation_succeeds_and_a_warm_call_takes_one_round_trip(network, probe_in):
    lat = network.host("lat")
    network.net.set_delay(lat, RTT * 500, 10)
    measured = ping_rtt(lat, network.host("s1").ipv4)
    probe = probe_in("lat", request_timeout_seconds=20)
    accounts, idp = "https://accounts.test", "https://idp.test"

    cold = probe.tenant(accounts)
    assert cold["ok"], cold
    assert cold["result"]["name"] == "Tenant on s1"
    warm = [probe.tenant(accounts) for _ in range(10)]
    assert all(answer["ok"] for answer in warm), warm
    warm_median = statistics.median(answer["elapsed"] for answer in warm)

    calls = {
        "agent": probe.call("get_agent_info", base_url=accounts, agent_id="agent-1",
                            access_token=TOKEN),
        "storage": probe.call("get_storage_info", base_url=accounts, storage_id="storage-1",
                              access_token=TOKEN),
        "secret": probe.call("get_client_secret", base_url=accounts, client_id="agent-1",
                             access_token=TOKEN),
        "register": probe.call("register_auth_client", base_url=accounts, client_id="lat-agent",
                               tenant_id="tenant-1", type="agent", agent_type="backup-agent",
                               hostname="lat.test",
                               token_endpoint_auth_method="client_secret_basic",
                               authorization="Bearer " + TOKEN),
    }
    assert all(answer["ok"] for answer in calls.values()), calls
    credentials = calls["register"]["result"]
    calls["token"] = probe.call("get_client_token", base_url=idp,
                                client_id=credentials["client_id"],
                                client_secret=credentials["client_secret"])
    calls["unregister"] = probe.call("unregister_auth_client", base_url=accounts,
                                     client_id="lat-agent", authorization="Bearer " + TOKEN)
    assert calls["token"]["ok"] and calls["unregister"]["ok"], calls
    by_cli = cli(lat, "tenant", "--base-url", accounts, "--ca-file",
                 str(network.certificates["ca"]), "--id", "tenant-1")
    assert by_cli.returncode == 0, by_cli.stderr

    report("latency", rtt=measured, cold_tls_call=cold["elapsed"], warm_median=warm_median,
           cold_in_rtt=cold["elapsed"] / measured, warm_in_rtt=warm_median / measured,
           cli_call=by_cli.elapsed, **{name: answer["elapsed"] for name, answer in calls.items()})
    # A warm call is one round trip (plus jitter); a delayed-ACK stall would add 40 ms or more.
    assert warm_median < 1.35 * measured
    # TCP, TLS and the request: 3 round trips, 4 with a TLS 1.2 handshake; DNS adds one.
    assert cold["elapsed"] < 6 * measured


def test_a_warm_call_to_the_local_server_alone_takes_one_round_trip(network, probe_in):
    lat = network.host("lat")
    network.net.set_delay(lat, RTT * 500, 10)
    measured = ping_rtt(lat, network.host("s1").ipv4)
    probe = probe_in("lat", request_timeout_seconds=20)
    url = f"http://accounts.test:{LOCAL_SERVER}"
    assert probe.tenant(url)["ok"]
    warm = [probe.tenant(url) for _ in range(10)]
    assert all(answer["ok"] for answer in warm), warm
    warm_median = statistics.median(answer["elapsed"] for answer in warm)
    report("latency, local server alone", rtt=measured, warm_median=warm_median,
           warm_in_rtt=warm_median / measured)
    assert warm_median < 1.35 * measured


def test_a_second_connection_resumes_the_tls_session(network, probe_in):
    lat = network.host("lat")
    network.net.set_delay(lat, RTT * 500, 10)
    probe = probe_in("lat", request_timeout_seconds=20)
    url = f"https://accounts.test:{TLS_SHORT_IDLE}"
    first = probe.tenant(url)
    time.sleep(1.5)  # the server closes the idle connection after 1 s
    second = probe.tenant(url)
    assert first["ok"] and second["ok"], (first, second)
    lines = [line for line in network.servers["s1"].access_lines()
             if line["server_port"] == str(TLS_SHORT_IDLE)]
    assert len(lines) == 2, lines
    assert lines[0]["connection"] != lines[1]["connection"], "the second call reused the first"
    report("TLS resumption", first_call=first["elapsed"], second_call=second["elapsed"],
           reused=lines[1]["session_reused"])
    assert lines[1]["session_reused"] == "r"

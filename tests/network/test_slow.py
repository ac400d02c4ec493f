"""A trickling answer is bounded by the request time-out; a proxy across a delayed link works."""
from conftest import NOT_AVAILABLE, TIMED_OUT, cli, report
from services import ScriptedPeer

REQUEST_TIMEOUT = 3
TRICKLE_PORT = 8000


def test_an_answer_at_one_byte_a_second_ends_at_the_request_time_out(network, probe_in):
    peers = network.host("peers")
    peer = ScriptedPeer(peers, network.workdir / "trickle", "trickle", str(TRICKLE_PORT))
    peer.wait_listening(TRICKLE_PORT)
    probe = probe_in("trickle", request_timeout_seconds=REQUEST_TIMEOUT)
    answer = probe.tenant(f"http://{peers.ipv4}:{TRICKLE_PORT}", timeout=REQUEST_TIMEOUT + 10)
    peer.process.kill()
    report("trickle", elapsed=answer["elapsed"])
    assert not answer["ok"] and answer["codes"][:2] == [NOT_AVAILABLE, TIMED_OUT], answer
    assert REQUEST_TIMEOUT - 0.5 <= answer["elapsed"] < REQUEST_TIMEOUT + 1.5


def test_a_proxy_across_a_delayed_link_works(network, probe_in):
    proxied = network.host("proxied")
    network.net.set_delay(proxied, 25)
    probe = probe_in("proxied", request_timeout_seconds=20, proxy=network.proxy.url)
    plain = probe.tenant("http://accounts.test")
    tunnelled = probe.tenant("https://accounts.test")
    by_cli = cli(proxied, "tenant", "--base-url", "https://accounts.test", "--ca-file",
                 str(network.certificates["ca"]), "--proxy", network.proxy.url, "--id",
                 "tenant-1")
    report("proxy, 50 ms RTT", plain=plain["elapsed"], tunnelled=tunnelled["elapsed"],
           cli=by_cli.elapsed)
    assert plain["ok"] and tunnelled["ok"], (plain, tunnelled)
    assert by_cli.returncode == 0, by_cli.stderr

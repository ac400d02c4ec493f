"""Loss: at 2 % and 10 % loss each way every call succeeds, or fails with the time-out code
within its bound; none hangs, and a request sent once reaches the server at most once."""
import pytest

from conftest import NOT_AVAILABLE, NOT_RESENT, TIMED_OUT, TOKEN, report

REQUEST_TIMEOUT = 5
BOUND = REQUEST_TIMEOUT + 2  # the whole-exchange time-out, with margin for a loaded machine
REGISTER_PATH = "POST /api/account_server/v2/clients"


@pytest.mark.parametrize("host_name,percent", [("loss2", 2), ("loss10", 10)])
def test_each_call_succeeds_or_times_out_in_time_and_reaches_the_server_at_most_once(
        network, probe_in, host_name, percent):
    host = network.host(host_name)
    network.net.set_loss(host, percent)
    probe = probe_in(host_name, request_timeout_seconds=REQUEST_TIMEOUT,
                     connect_timeout_seconds=3)
    outcomes = []
    for number in range(40):
        if number % 4 == 3:
            outcomes.append(("register", probe.call(
                "register_auth_client", timeout=BOUND + 5, base_url="https://accounts.test",
                client_id=f"{host_name}-{number}", tenant_id="tenant-1", type="agent",
                agent_type="backup-agent", hostname="loss.test",
                token_endpoint_auth_method="client_secret_basic",
                authorization="Bearer " + TOKEN)))
        else:
            outcomes.append(("tenant", probe.tenant("https://accounts.test", timeout=BOUND + 5)))
    failed = [(kind, outcome) for kind, outcome in outcomes if not outcome["ok"]]
    slowest = max(outcome["elapsed"] for _, outcome in outcomes)
    registrations = sum(1 for kind, _ in outcomes if kind == "register")
    seen = network.servers["s1"].stats()["requests"].get(REGISTER_PATH, 0)
    report(f"loss {percent} % each way", calls=len(outcomes), failed=len(failed),
           slowest=slowest, registrations=registrations, registrations_seen=seen)
    assert slowest < BOUND
    for kind, outcome in failed:
        # A request sent once that met a connection the loss ended says it was not re-sent.
        allowed = {TIMED_OUT} if kind == "tenant" else {TIMED_OUT, NOT_RESENT}
        assert outcome["codes"][0] == NOT_AVAILABLE and set(outcome["codes"][1:]) & allowed, \
            outcome["text"]
    assert seen <= registrations
    assert not any(outcome.get("kind") == "ConflictError" for _, outcome in outcomes)

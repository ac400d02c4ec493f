"""A child forked while another thread is in a call: it closes the Client it inherited at
once, opens one of its own and calls; the parent's call completes as if there had been no
fork. The child's life is bounded: it is killed, and the test fails, after 10 s."""
import os
import select
import signal
import threading
import time

from account_server_client import Client
from conftest import TOKEN

CHILD_BOUND_SECONDS = 10


def tenant(client, url):
    return client.get_tenant_info(base_url=url, tenant_id="tenant-1", access_token=TOKEN).name


def child_life(inherited, url):
    """In the child: "ok", or what went wrong first."""
    start = time.monotonic()
    inherited.close()
    took = time.monotonic() - start
    # A few milliseconds; 2 s only tells a hang from a slow machine.
    if took > 2:
        return f"close() took {took:.1f} s"
    with Client() as own:
        name = tenant(own, url)
    return "ok" if name == "Python Tenant" else f"the child's call got {name!r}"


def run_child(read_end, write_end, body):
    """In the child: writes what body returns (or raises) and ends, never returning."""
    code = 1
    try:
        os.close(read_end)
        os.write(write_end, body().encode())
        code = 0
    except BaseException as error:  # noqa: B902 - reported to the parent
        os.write(write_end, repr(error).encode())
    finally:
        os._exit(code)


def await_child(pid, read_end):
    """The child's report once it has ended; one still running at the bound is killed."""
    deadline = time.monotonic() + CHILD_BOUND_SECONDS
    report = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
        if not ready:
            continue
        chunk = os.read(read_end, 256)
        if not chunk:
            _, status = os.waitpid(pid, 0)
            return report.decode() if status == 0 else f"the child failed: {report.decode()}"
        report += chunk
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return f"killed: the child had not ended after {CHILD_BOUND_SECONDS} s"


def test_child_forked_during_a_call_closes_at_once_and_calls_afresh(client, server):
    server.add_fault(action="delay", delay_ms=1500, count=1, path_prefix="/api/")
    results = []
    caller = threading.Thread(target=lambda: results.append(tenant(client, server.url)))
    caller.start()
    # The server counts the request as it arrives, then holds its answer.
    deadline = time.monotonic() + 10
    while server.request_count() < 1 and time.monotonic() < deadline:
        time.sleep(0.01)
    assert server.request_count() == 1

    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        run_child(read_end, write_end, lambda: child_life(client, server.url))
    os.close(write_end)
    try:
        report = await_child(pid, read_end)
    finally:
        os.close(read_end)
    caller.join(timeout=30)
    assert report == "ok"
    assert results == ["Python Tenant"]
    # The parent's request once and the child's own: nothing of the parent's sent again.
    assert server.request_count() == 2

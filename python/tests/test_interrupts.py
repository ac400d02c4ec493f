"""Ctrl-C: a real SIGINT to a Python process ends its call at once with KeyboardInterrupt,
ends only that call, and leaves the client usable; stop() from another thread ends calls
with CancelledError."""
import os
import select
import signal
import subprocess
import sys
import threading
import time

import pytest

from account_server_client import CancelledError, Retry
from conftest import TOKEN

# The child: one call on the main thread (and, "beside", one on another thread), Ctrl-C
# caught, then a call once the parent says the server is well again.
CHILD = """
import signal, sys, threading, time
from account_server_client import Client, Retry
signal.signal(signal.SIGINT, signal.default_int_handler)  # also when started ignoring it
url, token, mode = sys.argv[1:4]
with Client(request_timeout_seconds=30) as client:
    def tenant(retry=None):
        return client.get_tenant_info(base_url=url, tenant_id="tenant-1",
                                      access_token=token, retry=retry).name
    beside = []
    if mode == "beside":
        other = threading.Thread(target=lambda: beside.append(tenant()))
        other.start()
    print("calling", flush=True)
    try:
        tenant(Retry(attempts=3, delay_seconds=30) if mode == "pause" else None)
        print("returned", flush=True)
    except KeyboardInterrupt:
        print("interrupted", time.monotonic(), flush=True)
    if mode == "beside":
        other.join()
        print("beside", beside, flush=True)
    sys.stdin.readline()
    print("after", tenant(), flush=True)
"""

FAULTS = {
    # in its exchange: the server takes 10 s to answer
    "exchange": {"action": "delay", "delay_ms": 10000, "count": 0},
    # in its retry pause of 30 s, after a 502
    "pause": {"action": "status", "status": 502, "count": 0},
    # in its exchange while another thread's call waits for its own answer
    "beside": {"action": "delay", "delay_ms": 1500, "count": 0},
}


class Child:
    def __init__(self, arguments):
        self.process = subprocess.Popen(arguments, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        bufsize=0)
        self._pending = b""

    def line(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            assert left > 0, f"no line from the child in {timeout} s"
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 4096)
                assert chunk, "the child closed its output: " + self.process.stderr.read().decode()
                self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        return line.decode()


def wait_for_requests(server, count):
    for _ in range(200):
        if server.request_count() >= count:
            return
        time.sleep(0.02)
    raise AssertionError(f"the server did not see {count} request(s)")


@pytest.mark.parametrize("mode", ["exchange", "pause", "beside"])
def test_sigint_ends_the_call_at_once_and_the_client_stays_usable(server, mode):
    server.reset()
    server.add_fault(**FAULTS[mode])
    child = Child([sys.executable, "-c", CHILD, server.url, TOKEN, mode])
    try:
        assert child.line() == "calling"
        wait_for_requests(server, 2 if mode == "beside" else 1)
        if mode == "pause":
            time.sleep(0.2)  # into the pause after the 502
        sent = time.monotonic()
        child.process.send_signal(signal.SIGINT)
        word, at = child.line().split()
        assert word == "interrupted"
        latency = float(at) - sent
        print(f"{mode}: KeyboardInterrupt {latency * 1000:.1f} ms after SIGINT")
        assert latency < 2.0, f"the call ended {latency:.2f} s after SIGINT"
        if mode == "pause":
            time.sleep(0.3)
            assert server.request_count() == 1  # no attempt after Ctrl-C
        if mode == "beside":
            assert child.line() == "beside ['Python Tenant']"  # the other call went on
        server.reset()
        child.process.stdin.write(b"go\n")
        assert child.line() == "after Python Tenant"
        assert child.process.wait(timeout=20) == 0
        assert child.process.stderr.read() == b""
    finally:
        if child.process.poll() is None:
            child.process.kill()
            child.process.wait()
        server.reset()


@pytest.mark.parametrize("fault, retry", [
    ({"action": "status", "status": 502, "count": 0}, Retry(attempts=5, delay_seconds=60)),
    ({"action": "delay", "delay_ms": 30000, "count": 0}, None),
])
def test_stop_from_another_thread_raises_cancelled(client, server, fault, retry):
    server.add_fault(**fault)
    errors = []

    def call():
        try:
            client.get_tenant_info(base_url=server.url, tenant_id="tenant-1", access_token=TOKEN,
                                   retry=retry)
        except Exception as error:  # checked below
            errors.append(error)

    threads = [threading.Thread(target=call) for _ in range(3)]
    for thread in threads:
        thread.start()
    wait_for_requests(server, 3)
    client.stop()
    for thread in threads:
        thread.join(timeout=20)
    assert not any(thread.is_alive() for thread in threads)
    assert [type(error) for error in errors] == [CancelledError] * 3
    assert str(errors[0]) == "tenant tenant-1: cancelled, the client was stopped"
    with pytest.raises(CancelledError):  # while stopped
        client.get_tenant_info(base_url=server.url, tenant_id="tenant-1", access_token=TOKEN)
    server.reset()
    client.run()
    assert client.get_tenant_info(base_url=server.url, tenant_id="tenant-1",
                                  access_token=TOKEN).name == "Python Tenant"

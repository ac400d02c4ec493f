"""The local account server for the tests (from $ASC_LOCAL_SERVER, with its test controls),
a loopback proxy, and an open Client per test. $ASC_C_LIBRARY names the C library of the
build."""
import http.server
import json
import os
import signal
import subprocess
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

import pytest

from account_server_client import Client

SEED = Path(__file__).with_name("seed.json")
TOKEN = json.loads(SEED.read_text(encoding="utf-8"))["tokens"][0]


class LocalServer:
    def __init__(self, url: str) -> None:
        self.url = url

    def _request(self, method: str, path: str, body: bytes = None) -> bytes:
        request = urllib.request.Request(self.url + path, data=body, method=method)
        direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))  # never a proxy
        with direct.open(request, timeout=10) as answer:
            return answer.read()

    def add_fault(self, **rule) -> None:
        self._request("POST", "/_faults", json.dumps(rule).encode())

    def reset(self) -> None:
        self._request("DELETE", "/_faults")
        self._request("DELETE", "/_stats")

    def request_count(self) -> int:
        return json.loads(self._request("GET", "/_stats"))["total"]


@pytest.fixture(scope="session")
def server():
    program = os.environ.get("ASC_LOCAL_SERVER", "asc-local-server")
    with tempfile.TemporaryDirectory() as directory:
        url_file = os.path.join(directory, "url")
        process = subprocess.Popen([program, "--quiet", "--enable-faults", "--seed", str(SEED),
                                    "--url-file", url_file], stdout=subprocess.DEVNULL)
        try:
            while not os.path.exists(url_file):
                assert process.poll() is None, f"{program} exited with {process.returncode}"
                time.sleep(0.05)
            yield LocalServer(Path(url_file).read_text().strip())
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait()


@pytest.fixture
def client(server):
    server.reset()
    with Client(request_timeout_seconds=20) as opened:
        yield opened
    server.reset()


class _ProxyHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self) -> None:
        self.server.seen.append((self.requestline, self.headers.get("Proxy-Authorization")))
        body = b'{"name": "Proxied", "parent_id": "p"}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *_arguments) -> None:
        pass


@pytest.fixture
def proxy():
    """A loopback proxy that answers every request itself with a tenant "Proxied";
    ``seen`` holds each request line and Proxy-Authorization value."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _ProxyHandler)
    server.seen = []
    server.url = f"http://127.0.0.1:{server.server_address[1]}"
    thread = threading.Thread(target=server.serve_forever, args=(0.05,), daemon=True)
    thread.start()
    yield server
    server.shutdown()
    server.server_close()
    thread.join()

#!/usr/bin/env python3
"""Throughput through the library at a wide-area round trip, against the T / RTT limit.

Builds a test network (tests/network/testnet.py): one server host, the local account server
behind nginx (plain HTTP and TLS), and one client host whose link delays each direction by
half the round trip. bench/load_driver --mode library runs in the client host for every
thread count, for a fixed time after its warm-up, and the table compares its calls per
second with T / RTT (a thread completes at most one call per round trip) and shows how many
connections nginx saw from the client. Run as root, on a release build:

    cmake --preset release && cmake --build build/release --target load_driver asc-local-server
    sudo python3 bench/network/wan_throughput.py

Everything the run made (namespaces, processes, files in /etc/netns) is removed at the end,
also when it fails.
"""
from __future__ import annotations

import argparse
import ctypes
import ctypes.util
import datetime
import math
import os
import signal
import statistics
import sys
import tempfile
import threading
from dataclasses import dataclass, field
from pathlib import Path
from typing import Dict, List

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "network"))

import services  # noqa: E402
from testnet import NETNS_ETC, Host, Network, NetworkUnavailable  # noqa: E402

SERVER_NAME = "accounts.test"  # a name the test certificate carries
SLOW_INSIDE = 0.1  # seconds: far beyond the server host's usual share of a call

# What bench/load_driver asks for and checks (bench/load_target.h), as the server's seed.
SEED = {
    "tokens": ["bench-access-token"],
    "scopes": ["tenants.read"],
    "tenants": {"tenant-1": {"name": "Tenant One", "parent_id": "root"},
                "root": {"name": "Root", "parent_id": ""}},
    "clients": {},
    "storages": {},
}


@dataclass
class Row:
    transport: str
    threads: int
    result: Dict[str, str]
    connections: int = 0        # distinct nginx connections the client's requests came on
    logged: int = 0             # the client's requests in nginx's access log
    peak_open: int = 0          # most established connections ss saw at once
    retransmitted: int = 0      # TCP segments both hosts sent again during the phase
    notes: List[str] = field(default_factory=list)

    def figure(self, name: str) -> float:
        return float(self.result[name])


def parse_result(line_text: str) -> Dict[str, str]:
    """The driver's "result name=value ..." line as a dict."""
    words = line_text.split()
    if not words or words[0] != "result":
        raise ValueError(f"not a result line: {line_text!r}")
    return dict(word.split("=", 1) for word in words[1:])


def libcurl_version() -> str:
    """The libcurl the dynamic loader gives a program here (as it does the driver)."""
    name = ctypes.util.find_library("curl") or "libcurl.so.4"
    curl = ctypes.CDLL(name)
    curl.curl_version.restype = ctypes.c_char_p
    return curl.curl_version().decode()


def clean_environment() -> Dict[str, str]:
    # libhttp takes no proxy from the environment; the helper curl would.
    return {key: value for key, value in os.environ.items() if "proxy" not in key.lower()}


def measure_rtt(client: Host, url: str, samples: int = 5) -> float:
    """Median TCP connect time from the client to the server: one round trip, in seconds."""
    times = []
    for _ in range(samples):
        done = client.run("curl", "-s", "-o", "/dev/null", "-w", "%{time_connect}", url + "/_stats",
                          timeout=10, env=clean_environment())
        times.append(float(done.stdout))
    return statistics.median(times)


def tcp_counter(host: Host, table: str, name: str) -> int:
    """One of the host's TCP counters so far: table "Tcp" of /proc/net/snmp (RetransSegs)
    or "TcpExt" of /proc/net/netstat (ListenOverflows), its namespace's own."""
    path = "/proc/net/snmp" if table == "Tcp" else "/proc/net/netstat"
    names, values = [line.split()[1:] for line in
                     host.run("cat", path, timeout=10).stdout.splitlines()
                     if line.startswith(table + ":")]
    return int(values[names.index(name)])


class ConnectionSampler:
    """Counts, about twice a second while the driver runs, the server host's established
    connections on the port from the client's address; keeps the largest count."""

    def __init__(self, server: Host, client_address: str, port: int, limit_seconds: float):
        self.server, self.address, self.port = server, client_address, port
        self.limit = max(1, int(limit_seconds / 0.5))  # the loop's bound
        self.peak = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self) -> "ConnectionSampler":
        self._thread.start()
        return self

    def __exit__(self, *exc) -> None:
        self._stop.set()
        self._thread.join(timeout=10)

    def _run(self) -> None:
        for _ in range(self.limit):
            out = self.server.run("ss", "-Htn", "state", "established",
                                  f"( sport = :{self.port} and dst {self.address} )",
                                  timeout=10, check=False).stdout
            self.peak = max(self.peak, len(out.splitlines()))
            if self._stop.wait(0.5):
                return


def run_phase(args, client: Host, server: services.AccountServer, transport: str,
              threads: int, ca_file: Path) -> Row:
    port = services.TLS if transport == "https" else services.PLAIN
    url = f"{transport}://{SERVER_NAME}:{port}"
    # More calls than the time allows even at the limit, so that the time bound ends the phase.
    calls = math.ceil(threads * args.seconds / (args.rtt_ms / 1000) * 1.2) + threads
    command = [str(args.build_dir / "bench" / "load_driver"), "--mode", "library", "--op",
               "tenant", "--url", url, "--threads", str(threads), "--calls", str(calls),
               "--seconds", str(args.seconds), "--warmup", str(args.warmup)]
    if transport == "https":
        command += ["--ca-file", str(ca_file)]
    # Warm-up: a handshake or two and the warm-up calls, each a round trip or more.
    bound = args.seconds + (args.warmup + 4) * args.rtt_ms / 1000 * 3 + 60
    server.reset()
    resent_before = sum(tcp_counter(host, "Tcp", "RetransSegs") for host in (client, server.host))
    overflows_before = tcp_counter(server.host, "TcpExt", "ListenOverflows")
    with ConnectionSampler(server.host, client.ipv4, port, bound) as sampler:
        done = client.run(*command, timeout=bound, check=False, env=clean_environment())
    lines = [line for line in done.stdout.splitlines() if line.startswith("result ")]
    if done.returncode != 0 or not lines:
        raise RuntimeError(f"load_driver failed ({done.returncode}) at T = {threads} over "
                           f"{transport}:\n{done.stdout}{done.stderr}")
    print(lines[0], flush=True)
    row = Row(transport, threads, parse_result(lines[0]), peak_open=sampler.peak)
    row.retransmitted = sum(tcp_counter(host, "Tcp", "RetransSegs")
                            for host in (client, server.host)) - resent_before
    overflows = tcp_counter(server.host, "TcpExt", "ListenOverflows") - overflows_before
    if overflows:
        row.notes.append(f"a listen queue of the server host overflowed {overflows} times")
    ours = [entry for entry in server.access_lines()
            if entry["remote_addr"] == client.ipv4 and entry["server_port"] == str(port)]
    row.logged = len(ours)
    row.connections = len({entry["connection"] for entry in ours})
    warmup = threads * args.warmup
    expected = warmup + int(row.result["requests"])
    if row.logged != expected:
        row.notes.append(f"nginx logged {row.logged} requests, the driver made {expected}")
    # nginx logs a request as it answers it, and every warm-up call is answered before the
    # measured calls start: the log's first lines are the warm-up's.
    for part, entries in (("warm-up", ours[:warmup]), ("measured", ours[warmup:])):
        slow = sum(1 for entry in entries if float(entry["request_time"]) > SLOW_INSIDE)
        if slow:
            row.notes.append(f"{slow} {part} requests took over {SLOW_INSIDE * 1000:g} ms "
                             "inside the server host (nginx's $request_time)")
    if int(row.result["failures"]):
        row.notes.append(f"{row.result['failures']} calls failed")
    if done.stderr.strip():
        row.notes.append("driver: " + done.stderr.strip().splitlines()[0])
    return row


def table(rows: List[Row], rtt_ms: float, measured_rtt: float) -> str:
    """ratio is to T / RTT of the round trip asked; the link itself adds a little to it
    (wirefilter), so the next column is to T / the TCP connect time measured."""
    head = ["transport", "T", "calls/s", "T/RTT", "ratio", "ratio to connect RTT", "p50 ms",
            "p99 ms", "failures", "connections", "open at peak", "resent"]
    body = []
    for row in rows:
        limit = row.threads / (rtt_ms / 1000)
        rps = row.figure("rps")
        body.append([row.transport, str(row.threads), f"{rps:.1f}", f"{limit:.0f}",
                     f"{rps / limit:.3f}", f"{rps * measured_rtt / row.threads:.3f}",
                     f"{row.figure('p50_us') / 1000:.1f}",
                     f"{row.figure('p99_us') / 1000:.1f}", row.result["failures"],
                     str(row.connections), str(row.peak_open), str(row.retransmitted)])
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(cells) + " |" for cells in body]
    notes = [f"- {row.transport} T = {row.threads}: {note}" for row in rows for note in row.notes]
    return "\n".join(lines + notes)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", type=Path, default=ROOT / "build" / "release",
                        help="a build with bench/load_driver and asc-local-server "
                             "(default: build/release)")
    parser.add_argument("--threads", default="1 8 64 256", help='thread counts ("1 8 64 256")')
    parser.add_argument("--transports", default="http https", help='"http https" or one')
    parser.add_argument("--seconds", type=float, default=10, help="measured time per phase (10)")
    parser.add_argument("--warmup", type=int, default=20, help="warm-up calls per thread (20)")
    parser.add_argument("--rtt-ms", type=float, default=50, help="round trip to make (50)")
    args = parser.parse_args()
    args.build_dir = args.build_dir.resolve()
    thread_counts = [int(word) for word in args.threads.split()]
    transports = args.transports.split()
    if any(t not in ("http", "https") for t in transports) or not thread_counts:
        parser.error("--transports takes http and https; --threads one count or more")
    driver = args.build_dir / "bench" / "load_driver"
    local_server = args.build_dir / "tools" / "local_server" / "asc-local-server"
    for program in (driver, local_server):
        if not program.exists():
            sys.exit(f"{program} is not built (see --build-dir)")
    if max(thread_counts) >= 300:
        sys.exit("the local server runs 300 request threads: keep T below that")

    # A plain kill too goes through the finally below that removes the network.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    started = datetime.datetime.now(datetime.timezone.utc)
    print(f"# {started:%Y-%m-%d %H:%M} UTC, {libcurl_version()}, {os.cpu_count()} CPUs, "
          f"load average {os.getloadavg()[0]:.2f}", flush=True)
    rows: List[Row] = []
    with tempfile.TemporaryDirectory(prefix="asc-wan.") as folder:
        workdir = Path(folder)
        os.chmod(workdir, 0o755)
        try:
            net = Network(workdir)
            net.__enter__()
        except NetworkUnavailable as why:
            sys.exit(f"the test network cannot be made here: {why}")
        try:
            (server_host,) = net.add_hosts(["srv"])
            (client,) = net.add_hosts(["wan"], delayed=True)
            hosts = NETNS_ETC / client.namespace
            hosts.mkdir(parents=True, exist_ok=True)
            (hosts / "hosts").write_text(f"127.0.0.1 localhost\n{server_host.ipv4} {SERVER_NAME}\n")
            certificates = services.make_certificates(workdir / "tls")
            server = services.AccountServer(server_host, workdir / "server", local_server,
                                            SEED, certificates)
            server.start()
            net.set_delay(client, args.rtt_ms / 2)
            rtt = measure_rtt(client, f"http://{SERVER_NAME}:{services.PLAIN}")
            print(f"# {args.rtt_ms:g} ms round trip asked ({args.rtt_ms / 2:g} ms each way), "
                  f"TCP connect takes {rtt * 1000:.1f} ms; {args.seconds:g} s per phase after "
                  f"{args.warmup} warm-up calls per thread", flush=True)
            for transport in transports:
                for threads in thread_counts:
                    rows.append(run_phase(args, client, server, transport, threads,
                                          certificates["ca"]))
        finally:
            net.close()
    print()
    print(table(rows, args.rtt_ms, rtt))
    return 0


if __name__ == "__main__":
    sys.exit(main())

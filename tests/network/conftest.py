"""The test network of the whole session, and what each case runs in it.

Servers: s1 (the main server: accounts.test, idp.test, dual.test), s3 (the server that
moving.test names first) and s2 (the one it moves to), each the local account server with
nginx in front; a resolver host (dnsmasq), a proxy host (squid), a host of scripted peers.
Each case has client hosts of its own. $ASC_BUILD_DIR is the build tree (default
build/default).

Where the network cannot be made here (not root, no namespaces, a tool missing) every case
is skipped, saying why, except in CI (ASC_CI=1), where that is a failure.
"""
from __future__ import annotations

import json
import os
import select
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Dict, List, Optional

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))

import services  # noqa: E402
from testnet import (NETNS_ETC, PREFIX, Host, Network, NetworkUnavailable,  # noqa: E402
                     our_namespaces, run)

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("ASC_BUILD_DIR", ROOT / "build" / "default")).resolve()
CLI = BUILD / "tools" / "cli" / "account-server-client"
LOCAL_SERVER = BUILD / "tools" / "local_server" / "asc-local-server"
C_LIBRARY = BUILD / "src" / "c_client" / "libaccount_server_client_c.so.1"
SEED = json.loads((ROOT / "tools" / "local_server" / "seed.json").read_text())
TOKEN = SEED["tokens"][0]

CLIENTS = {"plain": ["loss2", "loss10", "vanish", "refused", "nat", "dead", "move", "close",
                     "dns", "six", "trickle"],
           "delayed": ["lat", "proxied"]}

# libhttp's connection defaults (docs/http-library.md#connection-defences): a resolved name is
# kept this long, a connection is reused at most this long after it was made (less a jitter).
DNS_CACHE_SECONDS = 10
MAX_CONNECTION_AGE_SECONDS = 120
# A reused connection whose request is not acknowledged within 1 s is given up; the kernel
# notices at its next retransmission timer (0.2, 0.6, 1.4 s on a LAN), so 1.4 s in all.
DEAD_CONNECTION_SECONDS = 1.4

# libhttp's codes and the library's, as the chains hold them.
NOT_AVAILABLE = 0x02950004
STOPPED = 0x03100004
TIMED_OUT = 0x0310000A
CONNECT_FAILED = 0x0310000B
NOT_RESENT = 0x0310000F


def seed_named(tenant_name: str) -> dict:
    seed = json.loads(json.dumps(SEED))
    seed["tenants"]["tenant-1"]["name"] = tenant_name
    return seed


@dataclass
class TestNetwork:
    net: Network
    dns: services.Dns
    servers: Dict[str, services.AccountServer]
    proxy: services.Proxy
    certificates: Dict[str, Path]
    workdir: Path

    def host(self, name: str) -> Host:
        return self.net.hosts[name]

    def heal(self) -> None:
        self.net.heal()
        for server in self.servers.values():
            server.reset()
        self.dns.move("moving.test", [self.host("s3").ipv4])


def build_network(net: Network, workdir: Path) -> TestNetwork:
    servers = net.add_hosts(["s1", "s2", "s3", "resolver", "px", "peers", "badns", "slowdns"])
    net.add_hosts(CLIENTS["plain"])
    net.add_hosts(CLIENTS["delayed"], delayed=True)
    s1, s2, s3, resolver, px = servers[:5]
    certificates = services.make_certificates(workdir / "tls")
    dns = services.Dns(resolver, workdir / "dns")
    dns.start({"accounts.test": [s1.ipv4], "idp.test": [s1.ipv4],
               "dual.test": [s1.ipv4, s1.ipv6], "moving.test": [s3.ipv4]})
    for host in net.hosts.values():
        if host not in servers:
            host.set_resolver(resolver.ipv4)
    accounts = {}
    for host in (s1, s2, s3):
        accounts[host.name] = services.AccountServer(host, workdir / host.name, LOCAL_SERVER,
                                                     seed_named(f"Tenant on {host.name}"),
                                                     certificates)
        accounts[host.name].start()
    proxy = services.Proxy(px, workdir / "squid", resolver.ipv4)
    proxy.start()
    return TestNetwork(net, dns, accounts, proxy, certificates, workdir)


@pytest.fixture(scope="session")
def testnet():
    for program in (CLI, LOCAL_SERVER, C_LIBRARY):
        if not program.exists():
            pytest.fail(f"{program} is not built (ASC_BUILD_DIR={BUILD})")
    root_before = root_namespace_view()
    with tempfile.TemporaryDirectory(prefix="asc-testnet.") as folder:
        os.chmod(folder, 0o755)  # dnsmasq and squid read their files as other users
        try:
            net = Network(Path(folder))
            net.__enter__()
        except NetworkUnavailable as why:
            if os.environ.get("ASC_CI") == "1":
                pytest.fail(f"the test network cannot be made here, and CI needs it: {why}")
            pytest.skip(f"the test network cannot be made here: {why}")
        try:
            started = time.monotonic()
            network = build_network(net, Path(folder))
            print(f"\ntest network up in {time.monotonic() - started:.1f} s "
                  f"({len(net.hosts)} hosts)")
            yield network
        finally:
            net.close()
            left = our_namespaces() + [path.name for path in NETNS_ETC.glob(PREFIX + "*")]
            assert not left, f"the test network left {left} behind"
            assert root_namespace_view() == root_before, \
                "the root namespace's links or routes changed"


def root_namespace_view() -> str:
    """The root namespace's link names and routes, which the test network must not touch."""
    links = run("ip", "-o", "link", "show").stdout
    names = sorted(line.split(":")[1].strip() for line in links.splitlines())
    routes = run("ip", "route", "show").stdout + run("ip", "-6", "route", "show").stdout
    return "\n".join(names) + "\n" + routes


@pytest.fixture
def network(testnet):
    """The session's network, healed after the case: no fault, no delay, names back."""
    try:
        yield testnet
    finally:
        testnet.heal()


# --- host programs in client hosts ---------------------------------------------------------

class Probe:
    """probe.py in a client host: one open client, one call per request."""

    def __init__(self, host: Host, **settings) -> None:
        environment = dict(os.environ, ASC_C_LIBRARY=str(C_LIBRARY))
        self.process = host.start(sys.executable, str(Path(__file__).with_name("probe.py")),
                                  json.dumps(settings), env=environment,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        assert self._read(30).get("ready"), "probe did not start"

    def _read(self, timeout: float) -> dict:
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        assert ready, f"the probe gave no answer within {timeout:g} s"
        line = self.process.stdout.readline()
        assert line, f"the probe ended (status {self.process.poll()})"
        return json.loads(line)

    def start(self, call: str, stop_after: Optional[float] = None, **args) -> None:
        """Begins a call; finish() reads its outcome."""
        command = {"call": call, "args": args}
        if stop_after is not None:
            command["stop_after"] = stop_after
        self.process.stdin.write(json.dumps(command).encode() + b"\n")
        self.process.stdin.flush()

    def finish(self, timeout: float = 60) -> dict:
        return self._read(timeout)

    def call(self, call: str, timeout: float = 60, **args) -> dict:
        self.start(call, **args)
        return self.finish(timeout)

    def tenant(self, base_url: str, timeout: float = 60, **args) -> dict:
        return self.call("get_tenant_info", timeout=timeout, base_url=base_url,
                         tenant_id="tenant-1", access_token=TOKEN, **args)

    def start_tenant(self, base_url: str, **args) -> None:
        self.start("get_tenant_info", base_url=base_url, tenant_id="tenant-1",
                   access_token=TOKEN, **args)

    def close(self) -> None:
        self.process.stdin.close()
        self.process.wait(timeout=30)


@pytest.fixture
def probe_in(network):
    """probe_in(host_name, **settings): a probe, closed after the case."""
    opened: List[Probe] = []

    def make(host_name: str, **settings) -> Probe:
        settings.setdefault("ca_file", str(network.certificates["ca"]))
        opened.append(Probe(network.host(host_name), **settings))
        return opened[-1]

    yield make
    for probe in opened:
        probe.close()


def cli(host: Host, *argv: str, timeout: float = 60) -> subprocess.CompletedProcess:
    """account-server-client in a host, with the seed's token; JSON output."""
    environment = dict(os.environ, ASC_ACCESS_TOKEN=TOKEN)
    started = time.monotonic()
    done = host.run(str(CLI), *argv, "--json", timeout=timeout, check=False, env=environment)
    done.elapsed = time.monotonic() - started
    return done


def report(label: str, **figures) -> None:
    """A case's figures, printed for the log (pytest -s)."""
    shown = ", ".join(f"{name}={value:.3f}" if isinstance(value, float) else f"{name}={value}"
                      for name, value in figures.items())
    print(f"\n[figures] {label}: {shown}")

"""A test network of network namespaces: hosts on one bridge, per-link delay, loss,
blackholes and resets, and nothing that can leave it.

The bridge lives in a namespace of its own, so the root namespace gets no address, link or
route. Every host is a namespace joined to the bridge by a veth pair, with a static address
in 10.201.0.0/16 and fd00:a5c:201::/64 (used only here), a fixed MAC address, static
neighbour entries both ways, and no default route. A delayed host's link passes through
vde_switch and wirefilter (this kernel has no netem); loss, blackholes and single-connection
drops are nftables rules of the bridge namespace; resets are an inet table in the host.

Only one network exists at a time (a lock file); every namespace's name starts with
``ascnet-``, so that what a crashed run left behind is found and removed by the next one.
"""
from __future__ import annotations

import fcntl
import os
import shutil
import signal
import socket
import subprocess
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Dict, List, Optional

PREFIX = "ascnet-"
BRIDGE_NS = PREFIX + "br"
LOCK_FILE = Path("/run/lock/ascnet.lock")
NETNS_ETC = Path("/etc/netns")
IPV4_NET = "10.201"
IPV6_NET = "fd00:a5c:201"
TAP_GROUP = 201  # every tap of ours, deleted with one command


class NetworkUnavailable(Exception):
    """This machine cannot build the network (not root, no namespaces, a tool missing)."""


def run(*command: str, input_text: Optional[str] = None, check: bool = True,
        timeout: float = 30) -> subprocess.CompletedProcess:
    done = subprocess.run(command, input=input_text, text=True, capture_output=True,
                          timeout=timeout)
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({done.returncode}): "
                           f"{done.stderr.strip()}")
    return done


def ip_batch(lines: List[str]) -> None:
    """Many ip commands in one process per namespace: hundreds of hosts take seconds, not
    minutes. A line "-n NS rest" runs "rest" in namespace NS (ip's batch mode takes no
    options per line), others in the root namespace; the order within a namespace is kept,
    and the root namespace's lines (namespaces made) run first."""
    groups: Dict[str, List[str]] = {}
    for line in lines:
        namespace, rest = "", line
        if line.startswith("-n "):
            namespace, rest = line[3:].split(" ", 1)
        groups.setdefault(namespace, []).append(rest)
    for namespace in sorted(groups, key=lambda name: name != ""):
        options = ["-n", namespace] if namespace else []
        run("ip", *options, "-b", "-", input_text="\n".join(groups[namespace]) + "\n",
            timeout=120)


def nft(namespace: str, script: str) -> None:
    run("ip", "netns", "exec", namespace, "nft", "-f", "-", input_text=script)


def net_inode(pid: str) -> Optional[int]:
    try:
        return os.stat(f"/proc/{pid}/ns/net").st_ino
    except OSError:
        return None


@dataclass
class Host:
    """One namespace on the bridge."""
    network: "Network"
    name: str          # short name: "s1", "c3"
    index: int         # its number: the last part of its addresses and MAC
    delayed: bool = False
    processes: List[subprocess.Popen] = field(default_factory=list)

    @property
    def namespace(self) -> str:
        return PREFIX + self.name

    @property
    def ipv4(self) -> str:
        return f"{IPV4_NET}.{self.index >> 8}.{self.index & 0xFF}"

    @property
    def ipv6(self) -> str:
        return f"{IPV6_NET}::{self.index:x}"

    @property
    def mac(self) -> str:
        return f"02:a5:c2:01:{self.index >> 8:02x}:{self.index & 0xFF:02x}"

    @property
    def port(self) -> str:
        """Its veth end in the bridge namespace: the name that rules match."""
        return "v-" + self.name

    def command(self, *argv: str) -> List[str]:
        return ["ip", "netns", "exec", self.namespace, *argv]

    def run(self, *argv: str, timeout: float = 60, check: bool = True,
            env: Optional[Dict[str, str]] = None) -> subprocess.CompletedProcess:
        return subprocess.run(self.command(*argv), text=True, capture_output=True,
                              check=check, timeout=timeout, env=env)

    def start(self, *argv: str, log: Optional[Path] = None, env: Optional[Dict[str, str]] = None,
              stdin=subprocess.DEVNULL, stdout=None) -> subprocess.Popen:
        """A long-running program in this host, stopped when the network is removed."""
        output = open(log, "ab") if log else subprocess.DEVNULL
        process = subprocess.Popen(self.command(*argv), stdin=stdin,
                                   stdout=stdout if stdout is not None else output,
                                   stderr=output, env=env)
        self.processes.append(process)
        return process

    def set_resolver(self, *nameservers: str, options: str = "") -> None:
        """/etc/netns/NAME/resolv.conf, which ip netns exec puts over /etc/resolv.conf."""
        folder = NETNS_ETC / self.namespace
        folder.mkdir(parents=True, exist_ok=True)
        lines = [f"nameserver {server}" for server in nameservers]
        if options:
            lines.append(f"options {options}")
        (folder / "resolv.conf").write_text("\n".join(lines) + "\n")

    def reset_new_connections(self, port: int) -> None:
        """New connections to this host's port get a TCP reset, as from a closed port."""
        nft(self.namespace, f"""
table inet asc_reject {{
  chain input {{
    type filter hook input priority 0;
    tcp dport {port} tcp flags & (syn | ack) == syn reject with tcp reset
  }}
}}
""")

    def allow_new_connections(self) -> None:
        run("ip", "netns", "exec", self.namespace, "nft", "delete", "table", "inet", "asc_reject",
            check=False)

    def tcp_connections(self, peer_port: int) -> List[int]:
        """Local ports of this host's established TCP connections to peer_port."""
        out = self.run("ss", "-Htn", "state", "established", f"( dport = :{peer_port} )").stdout
        ports = []
        for line in out.splitlines():
            local = line.split()[2]
            ports.append(int(local.rsplit(":", 1)[1]))
        return ports


class Network:
    """The bridge namespace and its hosts; a context manager that always removes them."""

    def __init__(self, workdir: Path) -> None:
        self.workdir = workdir
        self.hosts: Dict[str, Host] = {}
        self._lock = None
        self._next_index = 1
        # The bridge namespace, to start processes (wirefilter) in it.
        self.bridge = Host(self, "br", 0)

    # --- lifetime -------------------------------------------------------------------

    def __enter__(self) -> "Network":
        check_machine()
        self._take_lock()
        try:
            remove_leftovers()
            self._make_bridge()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def _take_lock(self) -> None:
        LOCK_FILE.parent.mkdir(parents=True, exist_ok=True)
        self._lock = open(LOCK_FILE, "w")
        try:
            fcntl.flock(self._lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            self._lock.close()
            self._lock = None
            raise RuntimeError("another test network is running (lock held: "
                               f"{LOCK_FILE}); refusing to run twice at once")

    def close(self) -> None:
        for host in [self.bridge, *self.hosts.values()]:
            for process in host.processes:
                if process.poll() is None:
                    process.kill()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
        remove_leftovers()
        self.hosts.clear()
        if self._lock is not None:
            self._lock.close()
            self._lock = None

    def _make_bridge(self) -> None:
        ip_batch([f"netns add {BRIDGE_NS}",
                  f"-n {BRIDGE_NS} link set lo up",
                  f"-n {BRIDGE_NS} link add br0 type bridge",
                  f"-n {BRIDGE_NS} link set br0 up"])
        # Bridged frames must not pass through the IP layer's own filters.
        nft(BRIDGE_NS, """
table bridge asc {
  set blackholed { type ifname; }
  chain forward {
    type filter hook forward priority 0;
    iifname @blackholed drop
    oifname @blackholed drop
    jump faults
  }
  chain faults {
  }
}
""")

    # --- hosts ----------------------------------------------------------------------

    def add_hosts(self, names: List[str], delayed: bool = False) -> List[Host]:
        """New hosts on the bridge, with static neighbours to every host already there."""
        new = []
        for name in names:
            host = Host(self, name, self._next_index, delayed)
            self._next_index += 1
            new.append(host)
        ip_batch([line for host in new for line in self._host_lines(host)])
        for host in new:
            self.hosts[host.name] = host
            if host.delayed:
                self._start_wirefilter(host)
        ip_batch(self._neighbour_lines(new))
        return new

    def _host_lines(self, host: Host) -> List[str]:
        ns = host.namespace
        lines = [f"netns add {ns}",
                 f"-n {BRIDGE_NS} link add {host.port} type veth peer name eth0 netns {ns}",
                 f"-n {ns} link set eth0 address {host.mac}",
                 f"-n {ns} addr add {host.ipv4}/16 dev eth0",
                 f"-n {ns} addr add {host.ipv6}/64 dev eth0 nodad",
                 f"-n {ns} link set lo up",
                 f"-n {ns} link set eth0 up"]
        if not host.delayed:
            return lines + [f"-n {BRIDGE_NS} link set {host.port} master br0 up"]
        # veth -> small bridge -> tap A -> vde_switch -> wirefilter -> tap B -> br0
        small, tap_a, tap_b = "d-" + host.name, "a-" + host.name, "b-" + host.name
        return lines + [
            f"-n {BRIDGE_NS} link add {small} type bridge",
            f"-n {BRIDGE_NS} tuntap add {tap_a} mode tap",
            f"-n {BRIDGE_NS} tuntap add {tap_b} mode tap",
            f"-n {BRIDGE_NS} link set {tap_a} group {TAP_GROUP}",
            f"-n {BRIDGE_NS} link set {tap_b} group {TAP_GROUP}",
            f"-n {BRIDGE_NS} link set {host.port} master {small} up",
            f"-n {BRIDGE_NS} link set {tap_a} master {small} up",
            f"-n {BRIDGE_NS} link set {tap_b} master br0 up",
            f"-n {BRIDGE_NS} link set {small} up"]

    def _neighbour_lines(self, new: List[Host]) -> List[str]:
        lines = []
        for host in new:
            for other in self.hosts.values():
                if other is host:
                    continue
                for a, b in ((host, other), (other, host)):
                    for address in (b.ipv4, b.ipv6):
                        lines.append(f"-n {a.namespace} neigh replace {address} lladdr {b.mac} "
                                     "dev eth0 nud permanent")
        return sorted(set(lines))

    def _start_wirefilter(self, host: Host) -> None:
        folder = self.workdir / ("wf-" + host.name)
        folder.mkdir(parents=True, exist_ok=True)
        log = folder / "log"
        run("ip", "netns", "exec", BRIDGE_NS, "vde_switch", "--daemon", "--hub",
            "--tap", "a-" + host.name, "--sock", str(folder / "sw"),
            "--pidfile", str(folder / "sw.pid"))
        # wirefilter exits at once when its standard input is at its end.
        self.bridge.start("sh", "-c", f"sleep infinity | exec wirefilter -v {folder}/sw:tap://b-"
                     f"{host.name} -M {folder}/mgmt", log=log)
        wait_for(lambda: (folder / "mgmt").exists(), 10, "wirefilter's management socket")

    # --- link faults ----------------------------------------------------------------

    def set_delay(self, host: Host, one_way_ms: float, jitter_ms: float = 0,
                  loss_percent: float = 0) -> None:
        """Delay (and jitter) each direction of a delayed host's link, at run time."""
        assert host.delayed, f"{host.name} has no delayed link"
        socket_path = self.workdir / ("wf-" + host.name) / "mgmt"
        delay = f"{one_way_ms:g}" + (f"+{jitter_ms:g}" if jitter_ms else "")
        wirefilter_command(socket_path, f"delay {delay}", f"loss {loss_percent:g}")

    def blackhole(self, host: Host) -> None:
        """Every frame to or from the host vanishes: no reset, no ICMP."""
        run("ip", "netns", "exec", BRIDGE_NS, "nft", "add", "element", "bridge", "asc",
            "blackholed", "{", host.port, "}")

    def set_loss(self, host: Host, percent_each_way: float) -> None:
        basis = int(round(percent_each_way * 100))
        nft(BRIDGE_NS, f"""
add rule bridge asc faults iifname "{host.port}" numgen random mod 10000 < {basis} drop
add rule bridge asc faults oifname "{host.port}" numgen random mod 10000 < {basis} drop
""")

    def drop_connection(self, host: Host, local_port: int) -> None:
        """A NAT that forgot one connection: its packets vanish, new ones pass."""
        nft(BRIDGE_NS, f"""
add rule bridge asc faults iifname "{host.port}" tcp sport {local_port} drop
add rule bridge asc faults oifname "{host.port}" tcp dport {local_port} drop
""")

    def drop_ipv6(self, host: Host) -> None:
        """IPv6 to and from the host vanishes; IPv4 still works."""
        nft(BRIDGE_NS, f"""
add rule bridge asc faults iifname "{host.port}" ether type ip6 drop
add rule bridge asc faults oifname "{host.port}" ether type ip6 drop
""")

    def heal(self) -> None:
        """No blackhole, loss or drop rule left; delayed links back to no delay."""
        run("ip", "netns", "exec", BRIDGE_NS, "nft", "flush", "set", "bridge", "asc", "blackholed")
        run("ip", "netns", "exec", BRIDGE_NS, "nft", "flush", "chain", "bridge", "asc", "faults")
        for host in self.hosts.values():
            host.allow_new_connections()
            if host.delayed:
                self.set_delay(host, 0)


def wirefilter_command(socket_path: Path, *commands: str) -> None:
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(5)
        connection.connect(str(socket_path))
        for command in commands:
            connection.sendall(command.encode() + b"\n")
        time.sleep(0.1)  # wirefilter applies a line as it reads it; no reply is needed


def wait_for(condition, seconds: float, what: str, log: Optional[Path] = None) -> None:
    """Polls condition; the error names what never appeared and ends with its log."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            tail = ""
            if log is not None and log.exists():
                tail = ":\n" + "\n".join(log.read_text(errors="replace").splitlines()[-20:])
            raise RuntimeError(f"{what} did not appear within {seconds:g} s{tail}")
        time.sleep(0.05)


def check_machine() -> None:
    if os.geteuid() != 0:
        raise NetworkUnavailable("not root: network namespaces need it")
    for tool in ("ip", "nft", "vde_switch", "wirefilter", "dnsmasq", "nginx", "squid", "ss",
                 "openssl"):
        if shutil.which(tool) is None:
            raise NetworkUnavailable(f"{tool} is not installed (scripts/setup.sh installs it)")
    probe = PREFIX + "probe"
    made = run("ip", "netns", "add", probe, check=False)
    if made.returncode != 0:
        raise NetworkUnavailable("network namespaces cannot be made here: " + made.stderr.strip())
    run("ip", "netns", "delete", probe, check=False)


def our_namespaces() -> List[str]:
    out = run("ip", "netns", "list").stdout
    return [line.split()[0] for line in out.splitlines() if line.startswith(PREFIX)]


def remove_leftovers() -> None:
    """Kill every process in one of our namespaces, then delete them and their /etc/netns."""
    names = our_namespaces()
    inodes = set()
    for name in names:
        try:
            inodes.add(os.stat(f"/run/netns/{name}").st_ino)
        except OSError:
            pass
    for _ in range(50):
        victims = [pid for pid in os.listdir("/proc") if pid.isdigit() and net_inode(pid) in inodes]
        if not victims:
            break
        for pid in victims:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.1)
    if BRIDGE_NS in names:
        run("ip", "-n", BRIDGE_NS, "link", "delete", "group", str(TAP_GROUP), check=False)
    for name in names:
        run("ip", "netns", "delete", name, check=False)
        shutil.rmtree(NETNS_ETC / name, ignore_errors=True)

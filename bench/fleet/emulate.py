#!/usr/bin/env python3
"""The fleet emulation: hundreds of client hosts (network namespaces of the network suite's
test network), each a fleet_agent calling through the library, against nginx and the local
account server with a capacity model (which is the identity provider too) in a server
namespace; an outage (refused, blackholed) or an overload (a capacity drop) of 30 s, then
back. Per second: requests arriving at the server, its goodput, the fleet's successful calls,
retries, open connections; the time to recover. Writes CSV files, and PNG plots with gnuplot.

    bench/fleet/emulate.py [--hosts 200] [--scenario NAME ...] [--out DIR]   (as root)
    bench/fleet/emulate.py --ci        a bounded run that checks sanity only (50 hosts)
    bench/fleet/emulate.py --list      the scenarios

Needs the release build (cmake --preset release; targets fleet_agent and asc-local-server)
or --build DIR. docs/fleet.md has the figures of a full run and what they mean.
"""
from __future__ import annotations

import argparse
import concurrent.futures
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Dict, List, Optional

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(ROOT / "tests" / "network"))
sys.path.insert(0, str(HERE))

import fleet_figures  # noqa: E402
import services  # noqa: E402
from fleet_server import FleetServer  # noqa: E402
from testnet import (BRIDGE_NS, NETNS_ETC, PREFIX, Network, NetworkUnavailable,  # noqa: E402
                     our_namespaces, run, wait_for)

SEED = json.loads((ROOT / "tools" / "local_server" / "seed.json").read_text())
CLIENT_ID, CLIENT_SECRET = "agent-1", SEED["clients"]["agent-1"]["client_secret"]


@dataclass
class Scenario:
    name: str
    event: str              # refused, blackhole, overload, none
    load: str = "closed"    # closed or open
    together: bool = False
    retry: str = "fixed"
    warm: int = 20          # seconds of steady load before the event
    event_seconds: int = 30
    after: int = 60         # seconds after the event
    period: float = 1.0
    threads: int = 2

    @property
    def duration(self) -> int:
        return self.warm + self.event_seconds + self.after

    def describe(self) -> str:
        start = "together" if self.together else "spread"
        return f"{self.load} loop, {start}, retry {self.retry}, {self.event}"


def full_run() -> List[Scenario]:
    """Each outage in three load shapes; the overload, where the 503 rule matters, in all six."""
    shapes = [("closed", False, "fixed"), ("open", False, "fixed"), ("open", True, "fixed-503")]
    overload = [(load, together, retry) for load, together in
                (("closed", False), ("open", False), ("open", True))
                for retry in ("fixed", "fixed-503")]
    scenarios = []
    for event, cases in (("refused", shapes), ("blackhole", shapes), ("overload", overload)):
        for load, together, retry in cases:
            start = "together" if together else "spread"
            scenarios.append(Scenario(f"{load}-{start}-{retry}-{event}", event, load, together,
                                      retry))
    return scenarios


@dataclass
class Fleet:
    """The network, the server and the client hosts of one emulation."""
    net: Network
    server: FleetServer
    clients: list
    workdir: Path
    agent: Path
    steady_rate: float           # calls a second the whole fleet makes
    capacity: float
    queue: int
    overload_rate: float
    url: str = "http://accounts.test"
    idp: str = "http://idp.test"


# --- the network --------------------------------------------------------------------------

def build_fleet(net: Network, workdir: Path, args) -> Fleet:
    started = time.monotonic()
    srv, resolver = net.add_hosts(["srv", "dns"])
    names = [f"c{i}" for i in range(1, args.hosts + 1)]
    clients = net.add_hosts(names, delayed=args.delay_ms > 0)
    if args.delay_ms > 0:
        with concurrent.futures.ThreadPoolExecutor(32) as pool:
            list(pool.map(lambda host: net.set_delay(host, args.delay_ms), clients))
    dns = services.Dns(resolver, workdir / "dns")
    dns.start({"accounts.test": [srv.ipv4], "idp.test": [srv.ipv4]})
    for host in clients:
        host.set_resolver(resolver.ipv4)
    steady = args.hosts * args.threads / args.period
    capacity = round(steady * args.capacity_factor)
    queue = int(capacity * args.queue_seconds)
    server = FleetServer(srv, workdir / "srv", args.build / "tools" / "local_server" /
                         "asc-local-server", SEED, capacity, queue)
    server.start()
    print(f"fleet up in {time.monotonic() - started:.1f} s: {len(clients)} client hosts"
          f" ({args.delay_ms:g} ms each way), steady load {steady:g} calls/s, capacity"
          f" {capacity:g}/s with a queue of {queue}", flush=True)
    return Fleet(net, server, clients, workdir, args.build / "bench" / "fleet_agent", steady,
                 capacity, queue, round(steady * args.overload_factor))


def start_agents(fleet: Fleet, scenario: Scenario, args, folder: Path) -> tuple:
    folder.mkdir(parents=True, exist_ok=True)
    start_at = time.time() + 3 + len(fleet.clients) * 0.01
    environment = dict(os.environ, ASC_LOG_LEVEL="5")  # no retry progress lines
    processes = []
    for index, host in enumerate(fleet.clients, 1):
        argv = [str(fleet.agent), "--name", host.name, "--url", fleet.url, "--idp", fleet.idp,
                "--client-id", CLIENT_ID, "--client-secret", CLIENT_SECRET,
                "--load", scenario.load, "--threads", str(scenario.threads),
                "--period", str(scenario.period), "--start-at", f"{start_at:.3f}",
                "--duration", str(scenario.duration), "--seed", str(index),
                "--retry", scenario.retry, "--attempts", str(args.attempts),
                "--pause", str(args.pause), "--request-timeout", str(args.request_timeout),
                "--output", str(folder / f"{host.name}.jsonl")]
        if scenario.together:
            argv.append("--start-together")
        processes.append(host.start(*argv, log=folder / f"{host.name}.stderr", env=environment))
    return start_at, processes


# --- events -------------------------------------------------------------------------------

def begin_event(fleet: Fleet, event: str) -> None:
    if event == "refused":
        fleet.server.refuse()
    elif event == "blackhole":
        fleet.net.blackhole(fleet.server.host)
    elif event == "overload":
        fleet.server.set_capacity(fleet.overload_rate, fleet.queue)


def end_event(fleet: Fleet, event: str) -> None:
    if event == "refused":
        fleet.server.accept_again()
    elif event == "blackhole":
        run("ip", "netns", "exec", BRIDGE_NS, "nft", "delete", "element", "bridge", "asc",
            "blackholed", "{", fleet.server.host.port, "}", check=False)
    elif event == "overload":
        fleet.server.set_capacity(fleet.capacity, fleet.queue)


def drain(server: FleetServer) -> None:
    """An overload that outlived its run leaves the queue full of requests whose callers
    have gone; without a limit they are served at once, so that the next run starts from
    an idle server."""
    server.set_capacity(0, server.queue)
    wait_for(lambda: server.control("GET", "/_capacity").get("waiting") == 0, 60,
             "the server's queue to drain")


class ConnectionSampler(threading.Thread):
    """The server's open connections, once a second: to the front by client host, and to
    the local server from nginx."""

    def __init__(self, server: FleetServer) -> None:
        super().__init__(daemon=True)
        self.server = server
        self.samples: Dict[int, dict] = {}
        self.stopping = threading.Event()

    def run(self) -> None:
        while not self.stopping.is_set():
            second = int(time.time())
            try:
                by_host = self.server.connections()
                upstream = self.server.upstream_connections()
            except (subprocess.SubprocessError, OSError):
                by_host, upstream = {}, 0
            counts = sorted(by_host.values())
            self.samples[second] = {
                "connections": sum(counts), "hosts_connected": len(counts),
                "most_per_host": counts[-1] if counts else 0, "upstream": upstream}
            self.stopping.wait(max(0.0, second + 1 - time.time()))

    def stop(self) -> None:
        self.stopping.set()
        self.join(10)


def run_scenario(fleet: Fleet, scenario: Scenario, args, out: Path) -> dict:
    print(f"--- {scenario.name}: {scenario.describe()}, {scenario.duration} s", flush=True)
    drain(fleet.server)
    fleet.server.set_capacity(fleet.capacity, fleet.queue)
    folder = fleet.workdir / "agents" / scenario.name
    sampler = ConnectionSampler(fleet.server)
    sampler.start()
    start_at, processes = start_agents(fleet, scenario, args, folder)
    event_at = start_at + scenario.warm
    event_end = event_at + scenario.event_seconds
    under_way = False
    try:
        if scenario.event != "none":
            time.sleep(max(0.0, event_at - time.time()))
            under_way = True
            begin_event(fleet, scenario.event)
            time.sleep(max(0.0, event_end - time.time()))
            under_way = False
            end_event(fleet, scenario.event)
        deadline = start_at + scenario.duration + 30
        for process in processes:
            process.wait(timeout=max(1.0, deadline - time.time()))
    finally:
        if under_way:
            end_event(fleet, scenario.event)
        sampler.stop()
    fleet.server.check_running()
    exit_codes = [process.returncode for process in processes]
    agents = read_agents(folder, [host.name for host in fleet.clients])
    rows = fleet_figures.merge(int(start_at), scenario.duration, fleet.server.metrics(),
                               agents, sampler.samples)
    figures = fleet_figures.figures(rows, scenario.warm, scenario.event_seconds,
                                    scenario.event != "none")
    figures.update(name=scenario.name, description=scenario.describe(), hosts=len(fleet.clients),
                   expected_rate=fleet.steady_rate, capacity=fleet.capacity, queue=fleet.queue,
                   agents_ok=sum(1 for code in exit_codes if code == 0),
                   hosts_with_lines=sum(1 for lines in agents.values() if lines),
                   hosts_that_succeeded=sum(
                       1 for lines in agents.values() if any(l["succeeded"] for l in lines)),
                   per_host_connections=fleet_figures.per_host_connections(rows, len(fleet.clients)))
    fleet_figures.write_csv(out / f"{scenario.name}.csv", rows)
    (out / f"{scenario.name}.json").write_text(json.dumps(figures, indent=1) + "\n")
    print("    " + fleet_figures.summary_line(figures), flush=True)
    return figures


def read_agents(folder: Path, names: List[str]) -> Dict[str, List[dict]]:
    agents = {}
    for name in names:
        path = folder / f"{name}.jsonl"
        lines = []
        if path.exists():
            for line in path.read_text().splitlines():
                try:
                    lines.append(json.loads(line))
                except ValueError:
                    pass  # a line cut by a kill
        agents[name] = lines
    return agents


# --- the whole run ------------------------------------------------------------------------

def root_namespace_view() -> str:
    """The root namespace's link names and routes, which the network must leave as found."""
    links = run("ip", "-o", "link", "show").stdout
    names = sorted(line.split(":")[1].strip() for line in links.splitlines())
    routes = run("ip", "route", "show").stdout + run("ip", "-6", "route", "show").stdout
    return "\n".join(names) + "\n" + routes


def enter_network(workdir: Path, wait_seconds: float) -> Network:
    """The test network, waiting while another run holds its lock."""
    deadline = time.monotonic() + wait_seconds
    while True:
        net = Network(workdir)
        try:
            return net.__enter__()
        except RuntimeError as why:
            if "lock held" not in str(why) or time.monotonic() > deadline:
                raise
            print("waiting: another test network is running", flush=True)
            time.sleep(10)


def left_behind() -> List[str]:
    return our_namespaces() + [path.name for path in NETNS_ETC.glob(PREFIX + "*")]


def emulate(args, scenarios: List[Scenario]) -> List[dict]:
    # Thousands of connections in nginx and the local server, which inherit the limit.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 200000)), hard))
    args.out.mkdir(parents=True, exist_ok=True)
    before = root_namespace_view()
    results = []
    with tempfile.TemporaryDirectory(prefix="asc-fleet.") as scratch:
        # The servers' and agents' logs are kept beside the results, when asked to.
        folder = Path(scratch)
        if args.keep_logs is not None:
            folder = args.keep_logs / time.strftime("run-%Y%m%d-%H%M%S")
            folder.mkdir(parents=True)
        os.chmod(folder, 0o755)  # dnsmasq reads its files as another user
        net = enter_network(folder, args.wait_lock)
        try:
            fleet = build_fleet(net, folder, args)
            for scenario in scenarios:
                results.append(run_scenario(fleet, scenario, args, args.out))
        finally:
            net.close()
    left = left_behind()
    after = root_namespace_view()
    for result in results:
        result["left_behind"] = left
        result["root_namespace_unchanged"] = before == after
    if left or before != after:
        raise RuntimeError(f"the emulation left {left} behind or changed the root namespace")
    return results


def plot(out: Path, results: List[dict], images: Path) -> None:
    if shutil.which("gnuplot") is None:
        print("gnuplot is not installed: no plots", flush=True)
        return
    images.mkdir(parents=True, exist_ok=True)
    for result in results:
        name = result["name"]
        event = result.get("event_window", [0, 0])
        subprocess.run(["gnuplot", "-e", f"data='{out / (name + '.csv')}'",
                        "-e", f"image='{images / ('fleet-' + name + '.png')}'",
                        "-e", f"heading='{result['description']}, {result['hosts']} hosts'",
                        "-e", f"event_start={event[0]}", "-e", f"event_end={event[1]}",
                        "-e", f"top={5 * result['expected_rate']:g}",
                        str(HERE / "plot_fleet.gp")], check=True)


def ci_scenarios() -> List[Scenario]:
    return [Scenario("ci-closed-spread-fixed-refused", "refused", warm=15, event_seconds=15,
                     after=30)]


def check_ci(results: List[dict]) -> List[str]:
    """Sanity only, never performance: every host ran and called, the server saw the load,
    the outage and the recovery show in the numbers, nothing was left behind."""
    problems = []
    for result in results:
        hosts = result["hosts"]
        if result["agents_ok"] != hosts or result["hosts_with_lines"] != hosts:
            problems.append(f"{result['agents_ok']} of {hosts} agents ended well, "
                            f"{result['hosts_with_lines']} wrote lines")
        if result["hosts_that_succeeded"] != hosts:
            problems.append(f"only {result['hosts_that_succeeded']} of {hosts} hosts succeeded")
        if result["steady_arrivals"] < 0.5 * result["expected_rate"]:
            problems.append(f"the server saw {result['steady_arrivals']:.0f} requests/s, "
                            f"expected about {result['expected_rate']:.0f}")
        if result["event_successes"] > 0.2 * result["steady_successes"]:
            problems.append("the outage does not show: "
                            f"{result['event_successes']:.0f} successes/s during it")
        if result["retries"] == 0:
            problems.append("no retries during the outage: the built-in rule retries refusals")
        if result["recovery_seconds"] is None:
            problems.append("the fleet did not recover to its steady success rate")
        if result["left_behind"] or not result["root_namespace_unchanged"]:
            problems.append("the network was not removed cleanly")
    return problems


def parse_arguments(argv: Optional[List[str]] = None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--hosts", type=int, default=200)
    parser.add_argument("--delay-ms", type=float, default=10, help="one way, on each client link")
    parser.add_argument("--threads", type=int, default=2, help="calling threads per host")
    parser.add_argument("--period", type=float, default=1.0)
    parser.add_argument("--attempts", type=int, default=5)
    parser.add_argument("--pause", type=int, default=1)
    parser.add_argument("--request-timeout", type=int, default=5)
    parser.add_argument("--capacity-factor", type=float, default=1.25,
                        help="the server's rate over the fleet's steady rate")
    parser.add_argument("--queue-seconds", type=float, default=6,
                        help="the queue, in seconds of work at the server's rate")
    parser.add_argument("--overload-factor", type=float, default=0.5,
                        help="the rate during the capacity drop, over the steady rate")
    parser.add_argument("--scenario", action="append", help="run only these (see --list)")
    parser.add_argument("--steady-seconds", type=int, default=0,
                        help="also a steady run of this long, for the connections per host")
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "release")
    parser.add_argument("--out", type=Path, default=None, help="CSV and JSON files")
    parser.add_argument("--images", type=Path, default=None, help="PNG plots (none: no plots)")
    parser.add_argument("--keep-logs", type=Path, default=None,
                        help="a folder for the servers' and agents' logs (default: removed)")
    parser.add_argument("--wait-lock", type=float, default=900,
                        help="seconds to wait while another test network runs")
    parser.add_argument("--ci", action="store_true", help="the bounded sanity run")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args(argv)
    args.build = args.build.resolve()
    if args.ci:
        args.hosts = 50
    return args


def main() -> int:
    args = parse_arguments()
    scenarios = ci_scenarios() if args.ci else full_run()
    if args.steady_seconds and not args.ci:
        scenarios.append(Scenario(f"steady-{args.steady_seconds}s", "none",
                                  warm=args.steady_seconds, event_seconds=0, after=0))
    if args.list:
        for scenario in scenarios:
            print(f"{scenario.name}: {scenario.describe()}")
        return 0
    order = {scenario.name: i for i, scenario in enumerate(scenarios)}
    if args.scenario:
        scenarios = [s for s in scenarios if s.name in args.scenario]
        if not scenarios:
            print("no such scenario (see --list)", file=sys.stderr)
            return 2
    for program in (args.build / "bench" / "fleet_agent",
                    args.build / "tools" / "local_server" / "asc-local-server"):
        if not program.exists():
            print(f"{program} is not built (cmake --preset release && cmake --build "
                  "build/release --target fleet_agent asc-local-server)", file=sys.stderr)
            return 2
    # SIGTERM ends the run as Ctrl-C does: through the finally blocks, which remove the
    # network.
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    scratch = None
    if args.out is None:
        scratch = tempfile.mkdtemp(prefix="asc-fleet-out.")
        args.out = Path(scratch)
    try:
        results = emulate(args, scenarios)
    except NetworkUnavailable as why:
        # As the network suite does: skipped here, a failure in CI.
        print(f"emulate.py: the test network cannot be made here: {why}", file=sys.stderr)
        return 1 if os.environ.get("ASC_CI") == "1" else 0
    if not args.ci:
        # Every scenario's figures in the folder, those of earlier runs of others too.
        results = sorted((json.loads(path.read_text()) for path in args.out.glob("*.json")
                          if path.name != "summary.json"),
                         key=lambda result: (order.get(result["name"], len(order)),
                                             result["name"]))
        (args.out / "summary.json").write_text(json.dumps(results, indent=1) + "\n")
        (args.out / "table.md").write_text(fleet_figures.markdown_table(results))
    if args.images:
        plot(args.out, results, args.images)
    if args.ci:
        problems = check_ci(results)
        for problem in problems:
            print(f"emulate.py --ci: {problem}", file=sys.stderr)
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)
        print(f"{len(results) - (1 if problems else 0)} passed, {1 if problems else 0} failed")
        return 1 if problems else 0
    print(f"results in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The fleet's server: the network suite's local account server and nginx (services.py), with
a capacity model, a metrics file, and an nginx set up as a fleet operator's would be.

services.AccountServer starts the local server without --capacity and an nginx made for
single-client tests (a 300 s idle time-out, 4096 connections); this gives it the local
server's options and the nginx a fleet needs, and leaves the rest (start, control, reset) to it.
"""
from __future__ import annotations

import json
import resource
import subprocess
from pathlib import Path
from typing import Dict, List

import services
from testnet import Host

FRONT = services.PLAIN  # where the fleet connects: nginx, plain HTTP
# Threads of the local server beyond its queue: nginx's idle upstream connections hold one
# each (its keepalive below), and the controls need a few.
SPARE_THREADS = 200
UPSTREAM_KEEPALIVE = 128


class FleetServer(services.AccountServer):
    """The local server (account server and identity provider) behind nginx on port 80."""

    def __init__(self, host: Host, folder: Path, program: Path, seed: dict,
                 rate: float, queue: int) -> None:
        super().__init__(host, folder, program, seed, certificates={})
        self.rate = rate
        self.queue = queue
        self.metrics_file = folder / "metrics.jsonl"

    def local_server_options(self) -> List[str]:
        return ["--capacity", f"{self.rate:g}:{self.queue}",
                "--threads", str(self.queue + SPARE_THREADS),
                "--metrics-file", str(self.metrics_file)]

    def start(self) -> None:
        # nginx opens a connection to the local server for every request whose caller went
        # away (the kept one is closed with it): thousands a second in an overload, more than
        # the default ephemeral ports of one address pair can take while in TIME_WAIT. Both
        # settings are the server namespace's own.
        self.host.run("sysctl", "-q", "-w", "net.ipv4.ip_local_port_range=1024 65535",
                      "net.ipv4.tcp_tw_reuse=1")
        super().start()

    def _nginx_config(self) -> str:
        # nginx's own defaults for the client side (keepalive_timeout 75 s, keepalive_requests
        # 1000), as a fleet operator's nginx has them; kept-alive upstream connections, so
        # that the fleet's rate of calls is not a rate of new connections to the server.
        return f"""
user root;
worker_processes 2;
worker_rlimit_nofile {resource.getrlimit(resource.RLIMIT_NOFILE)[1]};
pid {self.folder}/nginx.pid;
error_log {self.folder}/error.log crit;
events {{ worker_connections 50000; }}
http {{
  access_log off;
  client_body_temp_path {self.folder}/body;
  proxy_temp_path {self.folder}/proxy;
  fastcgi_temp_path {self.folder}/fastcgi;
  uwsgi_temp_path {self.folder}/uwsgi;
  scgi_temp_path {self.folder}/scgi;
  upstream account_server {{
    server {self.host.ipv4}:{services.LOCAL_SERVER};
    keepalive {UPSTREAM_KEEPALIVE};
  }}
  server {{
    listen {self.host.ipv4}:{FRONT} backlog=4096;
    location / {{
      proxy_pass http://account_server;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
    }}
  }}
}}
"""

    def check_running(self) -> None:
        """Fails, with the end of its log, when the local server or nginx has ended."""
        for process, log in zip(self.host.processes,
                                (self.folder / "local-server.log", self.folder / "nginx.stderr")):
            if process.poll() is not None:
                tail = log.read_text(errors="replace")[-2000:] if log.exists() else ""
                raise RuntimeError(f"{process.args[4]} ended with {process.returncode}:\n{tail}")

    # --- events ---------------------------------------------------------------------------

    def set_capacity(self, rate: float, queue: int) -> dict:
        return self.control("POST", "/_capacity", {"rate": rate, "queue": queue})

    def refuse(self) -> None:
        """As a server whose process is gone: new connections get a reset, and so does
        every established one at its next packet (not the kernel's own resets)."""
        script = f"""
table inet fleet_outage {{
  chain input {{
    type filter hook input priority 0;
    tcp dport {FRONT} tcp flags & (syn | ack) == syn reject with tcp reset
  }}
  chain output {{
    type filter hook output priority 0;
    tcp sport {FRONT} tcp flags & rst == 0 reject with tcp reset
  }}
}}
"""
        subprocess.run(self.host.command("nft", "-f", "-"), input=script, text=True,
                       check=True, capture_output=True, timeout=30)

    def accept_again(self) -> None:
        self.host.run("nft", "delete", "table", "inet", "fleet_outage", check=False)

    # --- what the server saw --------------------------------------------------------------

    def metrics(self) -> List[Dict]:
        if not self.metrics_file.exists():
            return []
        return [json.loads(line) for line in self.metrics_file.read_text().splitlines()
                if line.strip()]

    def connections(self) -> Dict[str, int]:
        """Established connections to the front, by the client's address."""
        out = self.host.run("ss", "-Htn", "state", "established", f"( sport = :{FRONT} )",
                            timeout=10).stdout
        counts: Dict[str, int] = {}
        for line in out.splitlines():
            fields = line.split()
            if len(fields) >= 4:
                peer = fields[3].rsplit(":", 1)[0]
                counts[peer] = counts.get(peer, 0) + 1
        return counts

    def upstream_connections(self) -> int:
        out = self.host.run("ss", "-Htn", "state", "established",
                            f"( sport = :{services.LOCAL_SERVER} )", timeout=10).stdout
        return len(out.splitlines())

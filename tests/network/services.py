"""The servers of the test network, each our own process with its own files: a CA and a
certificate for the test names, dnsmasq, the local account server with nginx (TLS and plain)
in front of it, squid, and two small scripted peers (a resolver that fails on purpose and an
HTTP server that trickles its answer)."""
from __future__ import annotations

import json
import signal
import subprocess
import sys
from pathlib import Path
from typing import Dict, List, Optional

from testnet import Host, run, wait_for

HERE = Path(__file__).resolve().parent
NAMES = ["accounts.test", "idp.test", "moving.test", "dual.test"]

# Ports of every server host.
PLAIN, TLS = 80, 443
TLS_SHORT_IDLE = 8443   # nginx closes idle connections after 1 s, without a word
PLAIN_CLOSE = 8080      # nginx answers every request with Connection: close
LOCAL_SERVER = 8081     # the local account server alone
PROXY = 3128


def make_certificates(folder: Path) -> Dict[str, Path]:
    """A CA and one certificate for every test name, made at each run."""
    folder.mkdir(parents=True, exist_ok=True)
    ca_key, ca, key, request, cert = (folder / name for name in
                                      ("ca.key", "ca.pem", "server.key", "server.csr",
                                       "server.pem"))
    extensions = folder / "san.cnf"
    extensions.write_text("subjectAltName=" + ",".join(f"DNS:{name}" for name in NAMES) + "\n")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", str(ca_key),
        "-out", str(ca), "-days", "2", "-subj", "/CN=asc test network CA")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", str(key), "-out",
        str(request), "-subj", "/CN=accounts.test")
    run("openssl", "x509", "-req", "-in", str(request), "-CA", str(ca), "-CAkey", str(ca_key),
        "-CAcreateserial", "-out", str(cert), "-days", "2", "-extfile", str(extensions))
    return {"ca": ca, "cert": cert, "key": key}


class Dns:
    """dnsmasq serving the test names with a 2 s TTL; a name moves by rewriting its hosts
    file and a SIGHUP. Unknown names under .test are NXDOMAIN."""

    TTL = 2

    def __init__(self, host: Host, folder: Path) -> None:
        self.host = host
        self.folder = folder
        folder.mkdir(parents=True, exist_ok=True)
        self.hosts_file = folder / "hosts"
        self.records: Dict[str, List[str]] = {}
        self.process: Optional[subprocess.Popen] = None

    def start(self, records: Dict[str, List[str]]) -> None:
        self._write(records)
        self.process = self.host.start(
            "dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv",
            "--no-hosts", "--bind-interfaces",
            f"--listen-address={self.host.ipv4},{self.host.ipv6}",
            f"--addn-hosts={self.hosts_file}", f"--local-ttl={self.TTL}", "--local=/test/",
            "--user=nobody", "--group=nogroup", f"--pid-file={self.folder}/dnsmasq.pid",
            log=self.folder / "log")
        wait_for(lambda: self.answers("accounts.test"), 10, "dnsmasq's first answer",
                 self.folder / "log")

    def _write(self, records: Dict[str, List[str]]) -> None:
        self.records = {name: list(addresses) for name, addresses in records.items()}
        lines = [f"{address} {name}" for name, addresses in self.records.items()
                 for address in addresses]
        self.hosts_file.write_text("\n".join(lines) + "\n")

    def move(self, name: str, addresses: List[str]) -> None:
        records = dict(self.records)
        records[name] = addresses
        self._write(records)
        self.process.send_signal(signal.SIGHUP)
        wait_for(lambda: self.answers(name) == sorted(a for a in addresses if ":" not in a),
                 10, f"dnsmasq's new answer for {name}")

    def answers(self, name: str) -> List[str]:
        done = self.host.run("dig", "+short", "+time=1", "+tries=1", f"@{self.host.ipv4}", name,
                             "A", check=False, timeout=10)
        return sorted(line for line in done.stdout.split() if line[:1].isdigit())


class AccountServer:
    """The local account server on the host's address, and nginx in front of it: plain, TLS,
    TLS with a 1 s idle limit, and plain with Connection: close on every answer. The seed's
    tenant name says which server answered."""

    def __init__(self, host: Host, folder: Path, program: Path, seed: dict,
                 certificates: Dict[str, Path]) -> None:
        self.host = host
        self.folder = folder
        self.program = program
        self.seed = seed
        self.certificates = certificates
        folder.mkdir(parents=True, exist_ok=True)
        self.access_log = folder / "access.log"

    @property
    def direct_url(self) -> str:
        return f"http://{self.host.ipv4}:{LOCAL_SERVER}"

    def local_server_options(self) -> List[str]:
        """The local server's options beyond its address, seed and test controls."""
        return ["--threads", "300"]

    def start(self) -> None:
        seed_file = self.folder / "seed.json"
        seed_file.write_text(json.dumps(self.seed))
        self.host.start(str(self.program), "--host", self.host.ipv4, "--port", str(LOCAL_SERVER),
                        "--seed", str(seed_file), "--enable-faults", "--quiet",
                        *self.local_server_options(), log=self.folder / "local-server.log")
        wait_for(lambda: self._answers(), 10, "the local account server",
                 self.folder / "local-server.log")
        config = self.folder / "nginx.conf"
        config.write_text(self._nginx_config())
        self.host.start("nginx", "-p", str(self.folder), "-c", str(config), "-g",
                        "daemon off;", log=self.folder / "nginx.stderr")
        wait_for(lambda: self._nginx_up(), 10, "nginx", self.folder / "nginx.stderr")

    def _answers(self) -> bool:
        done = self.host.run("curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                             self.direct_url + "/_stats", check=False, timeout=5)
        return done.stdout == "200"

    def _nginx_up(self) -> bool:
        done = self.host.run("curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                             f"http://{self.host.ipv4}:{PLAIN}/_stats", check=False, timeout=5)
        return done.stdout == "200"

    def _nginx_config(self) -> str:
        cert, key = self.certificates["cert"], self.certificates["key"]
        listen = lambda port, extra="": (f"listen {self.host.ipv4}:{port}{extra};\n"
                                         f"    listen [{self.host.ipv6}]:{port}{extra};")
        location = """
    location / {
      proxy_pass http://asc_local;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_read_timeout 600s;
    }"""
        return f"""
user root;
worker_processes 1;
pid {self.folder}/nginx.pid;
error_log {self.folder}/error.log warn;
events {{ worker_connections 4096; }}
http {{
  log_format probe '$remote_addr $remote_port $server_port $connection $connection_requests '
                   '$ssl_session_reused $status $request_time "$request"';
  access_log {self.access_log} probe;
  client_body_temp_path {self.folder}/body;
  proxy_temp_path {self.folder}/proxy;
  fastcgi_temp_path {self.folder}/fastcgi;
  uwsgi_temp_path {self.folder}/uwsgi;
  scgi_temp_path {self.folder}/scgi;
  keepalive_timeout 300s;
  keepalive_requests 100000;
  ssl_certificate {cert};
  ssl_certificate_key {key};
  ssl_session_cache shared:asc:1m;
  # Kept connections to the local server: one new connection per request would overflow its
  # listen queue and use up the host's ports in TIME_WAIT under load. The local server holds
  # a thread per connection, and nginx needs no more connections than requests in flight.
  upstream asc_local {{
    server {self.host.ipv4}:{LOCAL_SERVER};
    keepalive 512;
  }}
  server {{
    {listen(PLAIN)}
    {listen(TLS, " ssl")}{location}
  }}
  server {{
    {listen(TLS_SHORT_IDLE, " ssl")}
    keepalive_timeout 1s;{location}
  }}
  server {{
    {listen(PLAIN_CLOSE)}
    keepalive_timeout 0;{location}
  }}
}}
"""

    # --- what the server saw ------------------------------------------------------------

    def control(self, method: str, path: str, body: Optional[dict] = None) -> dict:
        data = json.dumps(body).encode() if body is not None else None
        argv = ["curl", "-s", "-X", method, self.direct_url + path]
        if data is not None:
            argv += ["--data-binary", data.decode()]
        done = self.host.run(*argv, timeout=10)
        return json.loads(done.stdout) if done.stdout.strip() else {}

    def add_fault(self, **rule) -> None:
        self.control("POST", "/_faults", rule)

    def reset(self) -> None:
        self.control("DELETE", "/_faults")
        self.control("DELETE", "/_stats")
        self.access_log.write_text("")  # nginx appends, so it goes on at the new end

    def stats(self) -> dict:
        return self.control("GET", "/_stats")

    def access_lines(self) -> List[Dict[str, str]]:
        """nginx's lines for requests so far (it writes each as the request ends)."""
        lines = []
        fields = ["remote_addr", "remote_port", "server_port", "connection", "requests",
                  "session_reused", "status", "request_time"]
        for line in self.access_log.read_text().splitlines():
            head, _, request = line.partition(' "')
            values = dict(zip(fields, head.split()))
            values["request"] = request.rstrip('"')
            lines.append(values)
        return lines


class Proxy:
    """squid, resolving through the test network's dnsmasq."""

    def __init__(self, host: Host, folder: Path, nameserver: str) -> None:
        self.host = host
        self.folder = folder
        self.nameserver = nameserver
        folder.mkdir(parents=True, exist_ok=True)
        folder.chmod(0o777)

    @property
    def url(self) -> str:
        return f"http://{self.host.ipv4}:{PROXY}"

    def start(self) -> None:
        config = self.folder / "squid.conf"
        config.write_text(f"""
http_port {self.host.ipv4}:{PROXY}
acl testnet src 10.201.0.0/16
acl tls_port port 443
http_access allow testnet
http_access deny all
dns_nameservers {self.nameserver}
dns_v4_first on
cache deny all
cache_mem 8 MB
pid_filename {self.folder}/squid.pid
access_log stdio:{self.folder}/access.log
cache_log {self.folder}/cache.log
coredump_dir {self.folder}
visible_hostname asc-test-proxy
cache_effective_user proxy
shutdown_lifetime 0 seconds
""")
        self.host.start("squid", "-N", "-f", str(config), log=self.folder / "stderr")
        wait_for(lambda: self.host.run("ss", "-Hltn", f"( sport = :{PROXY} )").stdout.strip(),
                 30, "squid's port", self.folder / "cache.log")


class ScriptedPeer:
    """One of the small peers of scripted_peers.py, in a host of its own."""

    def __init__(self, host: Host, folder: Path, kind: str, *arguments: str) -> None:
        self.host = host
        self.folder = folder
        folder.mkdir(parents=True, exist_ok=True)
        self.process = host.start(sys.executable, str(HERE / "scripted_peers.py"), kind,
                                  host.ipv4, *arguments, log=folder / f"{kind}.log")

    def wait_listening(self, port: int, udp: bool = False) -> None:
        flag = "-Hlun" if udp else "-Hltn"
        wait_for(lambda: self.host.run("ss", flag, f"( sport = :{port} )").stdout.strip(), 10,
                 f"the scripted peer on port {port}")

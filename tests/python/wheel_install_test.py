#!/usr/bin/env python3
"""pip install, with no package index, into fresh virtual environments of one interpreter:
the wheel of the build, then the source tree python/. Each time the installed package, not
the source tree, imports, reports the versions and reads a tenant from the local server, with
nothing set to find the C library: every library it loads is the copy the wheel carries.

    wheel_install_test.py --python PYTHON --wheel WHEEL --source PYTHON_DIR
                          --library-prefix DIR --server ASC_LOCAL_SERVER --seed SEED
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

LIBRARIES = ("libaccount_server_client_c.so.1", "libaccount_server_client.so.1",
             "libhttp.so.1", "liblogging.so.1", "liblx_supp.so.1")

CHECK = r"""
import json, sys, account_server_client as asc
with asc.Client() as client:
    tenant = client.get_tenant_info(base_url=sys.argv[1], tenant_id=sys.argv[2],
                                    access_token=sys.argv[3])
with open("/proc/self/maps") as maps:
    loaded = sorted({line.split()[-1] for line in maps if ".so" in line})
print(json.dumps({"file": asc.__file__, "package_version": asc.__version__,
                  "version": asc.version(), "curl": asc.curl_version(),
                  "tenant": tenant.name, "prefix": sys.prefix, "loaded": loaded}))
"""


def clean_environment():
    """Nothing that would find the library, the source tree or a package index for it."""
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith(("ASC_", "PIP_", "PYTHON")) and key != "LD_LIBRARY_PATH"}
    environment["PIP_NO_INDEX"] = "1"
    environment["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
    return environment


def run(command, **options):
    completed = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, timeout=300, env=clean_environment(), **options)
    if completed.returncode != 0:
        raise SystemExit(f"failed ({completed.returncode}): {' '.join(map(str, command))}\n"
                         f"{completed.stdout}")
    return completed.stdout


def start_server(program, seed, directory):
    url_file = Path(directory) / "url"
    process = subprocess.Popen([program, "--quiet", "--seed", seed, "--url-file", str(url_file)],
                               stdout=subprocess.DEVNULL)
    for _ in range(200):
        if url_file.exists():
            return process, url_file.read_text().strip()
        if process.poll() is not None:
            raise SystemExit(f"{program} exited with {process.returncode}")
        time.sleep(0.05)
    process.kill()
    raise SystemExit(f"{program} did not start listening in 10 s")


def install_and_check(python, what, extra, work, url, seed):
    venv = Path(work) / ("venv-" + Path(what).name)
    run([python, "-m", "venv", str(venv)])
    run([str(venv / "bin" / "python"), "-m", "pip", "install", "-q", "--no-index",
         "--no-cache-dir", *extra, str(what)])
    data = json.loads(seed.read_text())
    tenant = next(iter(data["tenants"]))
    output = run([str(venv / "bin" / "python"), "-c", CHECK, url, tenant, data["tokens"][0]],
                 cwd=work)
    report = json.loads(output.splitlines()[-1])
    package = Path(report["file"]).resolve().parent
    problems = []
    if not str(package).startswith(str(venv.resolve())):
        problems.append(f"imported from {package}, not from the virtual environment")
    if report["version"] != report["package_version"]:
        problems.append(f"library {report['version']}, package {report['package_version']}")
    if report["tenant"] != data["tenants"][tenant]["name"]:
        problems.append(f"tenant name {report['tenant']!r}")
    for library in LIBRARIES:
        paths = [path for path in report["loaded"] if Path(path).name == library]
        if not paths or any(not path.startswith(str(package / "_lib")) for path in paths):
            problems.append(f"{library} loaded from {paths or 'nowhere'}, not from {package}/_lib")
    if problems:
        raise SystemExit(f"{python}, {what}: " + "; ".join(problems))
    print(f"{python}: {Path(what).name}: {report['version']}, {report['curl'].split()[0]}, "
          f"tenant {report['tenant']!r}, libraries from the package's _lib/")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--python", "--wheel", "--source", "--library-prefix", "--server", "--seed"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    before = source_files(options.source)
    with tempfile.TemporaryDirectory() as work:
        server, url = start_server(options.server, options.seed, work)
        try:
            install_and_check(options.python, Path(options.wheel), [], work, url,
                              Path(options.seed))
            install_and_check(options.python, Path(options.source),
                              ["--config-settings", f"library-prefix={options.library_prefix}"],
                              work, url, Path(options.seed))
        finally:
            server.send_signal(signal.SIGTERM)
            server.wait(timeout=30)
    # pip builds in the source tree, which must stay as it was (a build/ and an .egg-info
    # of setuptools' once stayed); byte code is the interpreter's, and ignored by git.
    left = sorted(source_files(options.source) - before)
    if left:
        raise SystemExit(f"the build left {left} in the source tree")
    return 0


def source_files(directory):
    return {str(path) for path in Path(directory).rglob("*") if "__pycache__" not in path.parts}


if __name__ == "__main__":
    sys.exit(main())

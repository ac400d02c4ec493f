"""The local account server the documentation's examples run against."""
import os
import subprocess
import time


def start(server, seed, url_file):
    """Starts SERVER with SEED on a free loopback port; (process, base URL), or None when it
    did not start within 10 s (the process is ended then)."""
    process = subprocess.Popen([server, "--quiet", "--port", "0", "--seed", seed,
                                "--url-file", url_file], stdout=subprocess.DEVNULL)
    for _ in range(200):
        if os.path.exists(url_file):
            with open(url_file, encoding="utf-8") as file:
                return process, file.read().strip()
        if process.poll() is not None:
            break
        time.sleep(0.05)
    process.kill()
    process.wait()
    return None

"""A host program of the test network: one open client of the library (through its Python
package and C interface), driven line by line, so that a test can change the network between
two calls of one process (and so between two uses of one pooled connection).

    ip netns exec HOST python3 probe.py SETTINGS_JSON

Each line read is a JSON object {"call": METHOD, "args": {...}} naming a Client method, with
"stop_after": SECONDS to stop the client from another thread during the call (it is run
again afterwards). Each line written is {"ok": true, "elapsed": S, "result": ...} or
{"ok": false, "elapsed": S, "kind": CLASS, "codes": [head first], "status": N, "text": ...}.
$ASC_C_LIBRARY names the C library; the package is imported from the source tree.
"""
import dataclasses
import json
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "python"))

from account_server_client import AccountServerError, Client, Retry  # noqa: E402


def result_of(value):
    if dataclasses.is_dataclass(value):
        return dataclasses.asdict(value)
    return value


def perform(client: Client, command: dict) -> dict:
    method = getattr(client, command["call"])
    args = dict(command.get("args", {}))
    if "retry" in args:
        args["retry"] = Retry(**args["retry"])
    stopper = None
    if "stop_after" in command:
        stopper = threading.Timer(command["stop_after"], client.stop)
        stopper.start()
    started = time.monotonic()
    try:
        value = method(**args)
        answer = {"ok": True, "result": result_of(value)}
    except AccountServerError as error:
        answer = {"ok": False, "kind": type(error).__name__,
                  "codes": [record.code for record in error.records],
                  "status": error.http_status, "text": error.text}
    answer["elapsed"] = time.monotonic() - started
    if stopper is not None:
        stopper.join()
        client.run()
    return answer


def main() -> None:
    settings = json.loads(sys.argv[1]) if len(sys.argv) > 1 else {}
    with Client(**settings) as client:
        print(json.dumps({"ready": True}), flush=True)
        for line in sys.stdin:
            if line.strip():
                print(json.dumps(perform(client, json.loads(line))), flush=True)


if __name__ == "__main__":
    main()

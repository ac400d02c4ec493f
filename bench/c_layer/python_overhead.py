#!/usr/bin/env python3
"""The Python call's overhead per tenant read: Client.get_tenant_info against the same C
function called straight through ctypes with structs made once, in alternating blocks
on one thread against the same server; wall and thread CPU time per call.

    PYTHONPATH=python ASC_C_LIBRARY=... python_overhead.py --url URL [--tenant ID] [--token T]
"""
import argparse
import ctypes
import statistics
import time

from account_server_client import Client
from account_server_client import _structs


def block(calls, call):
    wall, cpu = time.perf_counter(), time.thread_time()
    for _ in range(calls):
        call()
    return (time.perf_counter() - wall) / calls, (time.thread_time() - cpu) / calls


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--url", required=True)
    parser.add_argument("--tenant", default="tenant-1")
    parser.add_argument("--token", default="demo-access-token")
    parser.add_argument("--blocks", type=int, default=40)
    parser.add_argument("--block-calls", type=int, default=200)
    args = parser.parse_args()

    with Client() as client:
        lib = client._lib
        query = _structs.InfoQuery(args.url.encode(), args.tenant.encode(), args.token.encode())
        result = _structs.TenantInfo()

        def raw():
            error = lib.asc_get_tenant_info(ctypes.byref(query), ctypes.byref(result))
            lib.asc_tenant_info_free(ctypes.byref(result))
            assert not error

        def package():
            client.get_tenant_info(base_url=args.url, tenant_id=args.tenant,
                                   access_token=args.token)

        block(args.block_calls, raw)
        block(args.block_calls, package)
        figures = {"raw": [], "package": []}
        for i in range(args.blocks):
            order = ("raw", "package") if i % 2 == 0 else ("package", "raw")
            for name in order:
                figures[name].append(block(args.block_calls, raw if name == "raw" else package))
    for index, what in ((0, "wall"), (1, "thread CPU")):
        raw_median = statistics.median(f[index] for f in figures["raw"])
        package_median = statistics.median(f[index] for f in figures["package"])
        print(f"python {what} per call: ctypes alone {raw_median * 1e6:.1f} us, "
              f"Client.get_tenant_info {package_median * 1e6:.1f} us, "
              f"package overhead {(package_median - raw_median) * 1e6:+.1f} us")


if __name__ == "__main__":
    main()

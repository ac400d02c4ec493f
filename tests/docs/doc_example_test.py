#!/usr/bin/env python3
"""Runs the block of a documentation page marked `<!-- example: run by TEST -->`, as
written, against the local account server, and checks what it prints.

    doc_example_test.py --root SOURCE_TREE --doc docs/c-interface.md --test TEST \
        --server BIN --seed FILE --expect TEXT... [--compile "gcc ... {source} -o {program}"]

A C block is compiled by the --compile command; either program gets the server's URL and
the tenant id as its arguments and the seed's first token as ASC_ACCESS_TOKEN.
"""
import argparse
import json
import os
import shlex
import signal
import subprocess
import sys
import tempfile

import local_server
import markdown_blocks


def marked_block(root, doc, test):
    blocks = [block for block in markdown_blocks.read_blocks(root, doc)[0]
              if block.marker and block.marker.runner == test]
    if len(blocks) != 1:
        sys.exit(f"doc_example_test: {len(blocks)} blocks of {doc} are marked 'run by {test}'")
    if blocks[0].language not in ("c", "python"):
        sys.exit(f"doc_example_test: {blocks[0].where()} is {blocks[0].language}, not c or python")
    return blocks[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--doc", required=True, help="relative to the source tree")
    parser.add_argument("--test", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--seed", required=True)
    parser.add_argument("--compile", help="command with {source} and {program}")
    parser.add_argument("--expect", nargs="+", default=[])
    args = parser.parse_args()

    with open(args.seed, encoding="utf-8") as file:
        seed = json.load(file)
    tenant = next(iter(seed["tenants"]))
    block = marked_block(args.root, args.doc, args.test)
    with tempfile.TemporaryDirectory() as directory:
        source = os.path.join(directory, "example." + ("c" if block.language == "c" else "py"))
        with open(source, "w", encoding="utf-8") as file:
            file.write(block.text)
        if block.language == "c":
            program = os.path.join(directory, "example")
            subprocess.run(shlex.split(args.compile.format(source=source, program=program)),
                           check=True)
            command = [program]
        else:
            command = [sys.executable, source]
        started = local_server.start(args.server, args.seed, os.path.join(directory, "url"))
        if started is None:
            sys.exit("doc_example_test: the local server did not start")
        process, url = started
        try:
            environment = dict(os.environ, ASC_ACCESS_TOKEN=seed["tokens"][0])
            run = subprocess.run(command + [url, tenant], env=environment, capture_output=True,
                                 text=True, timeout=120)
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait()
    print(run.stdout, end="")
    print(run.stderr, end="", file=sys.stderr)
    if run.returncode != 0:
        sys.exit(f"doc_example_test: the example exited with {run.returncode}")
    for expected in args.expect:
        if expected.format(tenant=tenant) not in run.stdout:
            sys.exit(f"doc_example_test: the output lacks {expected!r}")


if __name__ == "__main__":
    main()

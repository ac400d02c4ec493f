#!/usr/bin/env python3
"""Fails when a fenced block of the documentation has no marker, or a marker that cannot
hold (markdown_blocks.py has the grammar), so that no new example is left unrun unnoticed.

    doc_markers_check.py --root SOURCE_TREE --tests NAME... [--pending PAGE...]

--tests names the tests that run a block of their own ("run by NAME"); each must have
exactly one block. A --pending page may have blocks without marker while it is rewritten,
but once all its blocks have one, it must leave the list.
"""
import argparse
import os
import shlex
import sys

import markdown_blocks


def check_marker(root, block, tests):
    """The problems of one block's marker, as texts."""
    marker = block.marker
    problems = []
    if not marker.run:
        return problems
    if marker.stage:
        if block.language not in markdown_blocks.RUNNER_LANGUAGES:
            problems.append(f"'{block.language}' block: the runner runs only "
                            f"{', '.join(markdown_blocks.RUNNER_LANGUAGES)}; use 'run by TEST'")
        cmake_only = marker.cmake_after or marker.configure_only or marker.ctest
        if cmake_only and block.language != "cmake":
            problems.append("cmake clauses on a block that is not cmake")
        if marker.cmake_after and not os.path.isfile(os.path.join(root, marker.cmake_after)):
            problems.append(f"no file {marker.cmake_after}")
        if marker.configure_only and marker.ctest:
            problems.append("'configure only' and 'ctest' together")
        return problems
    if marker.runner == "CI":
        problems += check_ci_commands(root, block)
    elif marker.runner not in tests:
        problems.append(f"no test {marker.runner} (known: {', '.join(tests)})")
    if marker.env or marker.scratch or marker.server or marker.exit_status or \
            marker.in_source_tree or marker.cmake_after or marker.configure_only or marker.ctest:
        problems.append("'run by' takes no clause but 'file'")
    return problems


def check_ci_commands(root, block):
    """A block CI runs holds commands of this repository only: scripts it calls."""
    problems = []
    for line in block.text.splitlines():
        words = shlex.split(line, comments=True)
        if not words:
            continue
        path = os.path.join(root, words[0])
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            problems.append(f"'{words[0]}' is not a script of this repository")
    return problems


def check(root, tests, pending):
    problems = []
    used = {}
    for page in markdown_blocks.pages(root):
        blocks, orphans = markdown_blocks.read_blocks(root, page)
        problems += [f"{page}:{line}: a marker with no block after it" for line in orphans]
        unmarked = 0
        files = set()
        for block in blocks:
            if block.marker_error == "no marker" and page in pending:
                unmarked += 1
                continue
            if block.marker_error:
                problems.append(f"{block.where()}: {block.marker_error}")
                continue
            problems += [f"{block.where()}: {problem}"
                         for problem in check_marker(root, block, tests)]
            if block.marker.runner in tests:
                used.setdefault(block.marker.runner, []).append(block.where())
            if block.marker.file:
                if block.marker.file in files:
                    problems.append(f"{block.where()}: a second block for {block.marker.file}")
                files.add(block.marker.file)
        if page in pending and unmarked == 0:
            problems.append(f"{page}: every block has its marker; take it off the pending list")
    for test in tests:
        if len(used.get(test, [])) != 1:
            problems.append(f"test {test} runs {len(used.get(test, []))} blocks, not one: "
                            f"{', '.join(used.get(test, [])) or 'none'}")
    for page in pending:
        if not os.path.isfile(os.path.join(root, page)):
            problems.append(f"{page}: pending, but there is no such page")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--tests", nargs="*", default=[])
    parser.add_argument("--pending", nargs="*", default=[])
    args = parser.parse_args()
    problems = check(args.root, args.tests, set(args.pending))
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        sys.exit(f"doc_markers_check: {len(problems)} problems")
    blocks = [block for page in markdown_blocks.pages(args.root)
              for block in markdown_blocks.read_blocks(args.root, page)[0]]
    runs = sum(1 for block in blocks if block.marker and block.marker.run)
    unmarked = sum(1 for block in blocks if block.marker is None)
    print(f"doc_markers_check: {len(blocks)} blocks: {runs} run, "
          f"{len(blocks) - runs - unmarked} not run"
          + (f", {unmarked} without marker on the pending pages" if unmarked else ""))

if __name__ == "__main__":
    main()

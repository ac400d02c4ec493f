#!/usr/bin/env python3
"""Fails when a folder includes from a folder that includes it, or when a layer of the
library includes from a layer above it (docs/internals.md, "The layers").

    scripts/check-layers.py
"""
import collections
import os
import re
import sys

# Lowest first: a layer may include only from layers before it.
LIBRARY = "src/account_server_client/"
LAYERS = ["diagnostics", "errors", "posix", "http_objects", "rest", "api"]
# Where a quoted include is looked for, as the build's include directories give them.
SEARCH = [LIBRARY, "src/http/include/", "src/logging/include/", "src/", "include/", "tests/",
          "src/http/"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def resolve(including, name):
    for base in [os.path.dirname(including) + "/"] + SEARCH:
        candidate = os.path.normpath(base + name)
        if os.path.isfile(candidate):
            return candidate
    return None


def folder_edges():
    edges = collections.defaultdict(set)
    for top in ["include", "src", "tools", "tests", "bench", "fuzz", "examples"]:
        for folder, _, names in os.walk(top):
            for name in names:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for match in INCLUDE.finditer(source.read()):
                        target = resolve(path, match.group(1))
                        if target and os.path.dirname(target) != folder:
                            edges[folder].add((os.path.dirname(target), path, match.group(1)))
    return edges


def reaches(edges, start, goal):
    seen, stack = set(), [start]
    while stack:
        folder = stack.pop()
        if folder == goal:
            return True
        if folder not in seen:
            seen.add(folder)
            stack.extend(target for target, _, _ in edges.get(folder, ()))
    return False


def layer_of(folder):
    if folder.startswith(LIBRARY):
        name = folder[len(LIBRARY):].split("/")[0]
        return LAYERS.index(name) if name in LAYERS else None
    return None


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    edges = folder_edges()
    faults = []
    for folder, targets in sorted(edges.items()):
        for target, path, name in sorted(targets):
            if reaches(edges, target, folder):
                faults.append('%s includes "%s" from %s, which includes %s' %
                              (path, name, target, folder))
            low, high = layer_of(target), layer_of(folder)
            if low is not None and high is not None and low > high:
                faults.append('%s includes "%s" from the higher layer %s' % (path, name, target))
    for fault in faults:
        print("check-layers: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

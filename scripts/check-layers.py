#!/usr/bin/env python3
"""Fails when a folder includes from a folder that includes it, when a layer of the
library includes from a layer above it, or when a file opens a top-level namespace that
its folder does not use (docs/internals.md, "The layers" and "Namespaces").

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

# The top-level namespaces a folder's files may open, by folder; a folder without an entry
# takes its parent's. Anonymous namespaces are always allowed. A test folder's helpers
# live in <Folder>Test, named after the folder (tests/http: HttpTest).
NAMESPACES = {
    "include/account_server": {"AccountServer", "Common", "Http"},
    # Logging::Bind is the sink the library registers with liblogging.
    LIBRARY + "diagnostics": {"Common", "Logging"},
    LIBRARY + "errors": {"Common"},
    LIBRARY + "posix": {"Common"},
    LIBRARY + "http_objects": {"AccountServer"},
    LIBRARY + "rest": {"AccountServer"},
    LIBRARY + "api": {"AccountServer"},
    LIBRARY.rstrip("/"): {"AccountServer"},
    "src/http": {"Http"},
    "src/c_client": {"AscC"},
    "src/logging": {"Logging"},
    # logging.h only declares the public error class it passes on.
    "src/logging/include/logging": {"Common"},
    "src/lx_supp": {"Common"},
    # Failure: the one-line summary of a failed call, EnvironmentProxy: the proxy the
    # environment names for a URL; both shared by the CLI and the C interface.
    "src/shared": {"Common", "EnvironmentProxy", "ErrorFormat", "Failure", "Http", "RecordBlock",
                   "Text"},
    "tools/cli": {"Cli"},
    "tools/local_server": {"LocalServer"},
    "tests": {"{Folder}Test"},
    "tests/support": {"TestSupport"},
    "tests/account_server_client/fake_http": {"FakeHttp"},
    "bench": {"Bench"},
    "fuzz": {"Fuzz"},
    "examples": set(),
}
# Comments and literals, skipped so that their braces and words do not count.
LEXEME = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s"]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"'
                    r"|'(?:\\.|[^'\\\n])+'", re.S)
OPENING = re.compile(r'\bnamespace\s+(\w+)?(?:::\w+)*\s*\{|[{}]')


def resolve(including, name):
    for base in [os.path.dirname(including) + "/"] + SEARCH:
        candidate = os.path.normpath(base + name)
        if os.path.isfile(candidate):
            return candidate
    return None


def sources():
    for top in ["include", "src", "tools", "tests", "bench", "fuzz", "examples"]:
        for folder, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith((".h", ".cpp", ".c")):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8", errors="replace") as source:
                        yield folder, path, source.read()


def folder_edges():
    edges = collections.defaultdict(set)
    for folder, path, text in sources():
        for match in INCLUDE.finditer(text):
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


def top_level_namespaces(text):
    """The names of the namespaces the text opens at file scope ("" for anonymous)."""
    depth, found = 0, []
    for match in OPENING.finditer(LEXEME.sub(" ", text)):
        if match.group(0) == "}":
            depth = max(depth - 1, 0)
            continue
        if match.group(0) != "{" and depth == 0:
            found.append(match.group(1) or "")
        depth += 1
    return found


def allowed_namespaces(folder):
    """The folder's entry in NAMESPACES, or its nearest parent's; None without one."""
    key = folder
    while key not in NAMESPACES and "/" in key:
        key = key.rsplit("/", 1)[0]
    allowed = NAMESPACES.get(key)
    if allowed is None:
        return None
    camel = "".join(part.capitalize() for part in os.path.basename(folder).split("_"))
    return {name.replace("{Folder}", camel) for name in allowed}


def namespace_faults():
    faults = []
    for folder, path, text in sources():
        allowed = allowed_namespaces(folder)
        if allowed is None:
            faults.append("%s: no namespace rule for %s (NAMESPACES in this script)" %
                          (path, folder))
            continue
        for name in sorted(set(top_level_namespaces(text)) - allowed - {""}):
            faults.append("%s opens namespace %s; %s uses %s" %
                          (path, name, folder, ", ".join(sorted(allowed)) or "only anonymous ones"))
    return faults


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    edges = folder_edges()
    faults = namespace_faults()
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

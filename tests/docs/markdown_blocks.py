"""The fenced code blocks of the documentation and the marker each one carries.

Every fenced block has, right before its opening fence (blank lines between are allowed),
one marker comment, which may span lines, that says how the block is run or why not:

    <!-- example: run docs -->       doc_examples_run.py runs it: the docs stage is the
                                     ctest doc_examples; package and fuzz are the stages
                                     of scripts/test.sh
    <!-- example: run package; scratch /opt/asc -->
    <!-- example: run by c_interface_doc_example; file host.c -->
                                     a test of its own runs it
    <!-- example: run by CI -->      scripts of this repository that CI runs itself
    <!-- not run: sample output -->

Clauses after the first, separated by ';':
    file NAME            the block is also written to NAME in the stage's working directory
    NAME=VALUE           an environment variable for the block
    scratch /PATH        the block writes PATH, which must not exist before the stage and
                         is removed after it
    in the source tree   the block runs in the source tree, not in a copy of it
    server               a local account server runs; ASC_BASE_URL and ASC_ACCESS_TOKEN
                         name it and its seed's first token
    exit N               the exit status the block must end with (default 0)
    cmake after PATH     (cmake) the project includes PATH, relative to the source tree,
                         before the block
    configure only       (cmake) the project is configured, not built
    ctest                (cmake) the project's tests run and must all pass
"""
import dataclasses
import glob
import os
import re

# The pages whose blocks are checked and run, relative to the source tree.
PAGE_PATTERNS = ("README.md", "docs/*.md", "python/README.md")
STAGES = ("docs", "package", "fuzz")
# The languages doc_examples_run.py runs; other blocks are run by a test of their own.
RUNNER_LANGUAGES = ("sh", "cmake", "python")

_FENCE = re.compile(r"^( {0,3})(`{3,}|~{3,})\s*([^`\s]*)")
_MARKER = re.compile(r"^\s*<!--\s*(example|not run):(.*?)-->\s*$")
_ANY_MARKER = re.compile(r"^\s*<!--\s*(example|not run)\b")


class MarkerError(ValueError):
    """A marker that does not follow the grammar above."""


@dataclasses.dataclass
class Marker:
    run: bool                       # False: "not run"
    stage: str = ""                 # docs, package, fuzz; empty when run by a test or CI
    runner: str = ""                # the test's name or "CI" for "run by"
    reason: str = ""                # for "not run"
    file: str = ""
    env: dict = dataclasses.field(default_factory=dict)
    scratch: list = dataclasses.field(default_factory=list)
    in_source_tree: bool = False
    server: bool = False
    exit_status: int = 0
    cmake_after: str = ""
    configure_only: bool = False
    ctest: bool = False


@dataclasses.dataclass
class Block:
    page: str      # relative to the source tree
    line: int      # of the opening fence, 1-based
    language: str
    text: str
    marker: Marker = None
    marker_error: str = ""

    def where(self):
        return f"{self.page}:{self.line}"


def pages(root):
    """The documentation pages, relative to root, in the order the stages run them."""
    found = []
    for pattern in PAGE_PATTERNS:
        found += sorted(os.path.relpath(path, root)
                        for path in glob.glob(os.path.join(root, pattern)))
    return found


def parse_marker(text):
    match = _MARKER.match(text)
    if not match:
        raise MarkerError(f"not a marker: {text.strip()}")
    kind, body = match.group(1), match.group(2).strip()
    if kind == "not run":
        if not body:
            raise MarkerError("'not run' needs a reason")
        return Marker(run=False, reason=body)
    clauses = [clause.strip() for clause in body.split(";")]
    marker = Marker(run=True)
    first = clauses[0].split()
    if len(first) == 3 and first[:2] == ["run", "by"]:
        marker.runner = first[2]
    elif len(first) == 2 and first[0] == "run" and first[1] in STAGES:
        marker.stage = first[1]
    else:
        raise MarkerError(f"'{clauses[0]}' is neither 'run STAGE' ({', '.join(STAGES)}) "
                          "nor 'run by NAME'")
    for clause in clauses[1:]:
        _apply_clause(marker, clause)
    return marker


def _apply_clause(marker, clause):
    words = clause.split()
    if len(words) == 2 and words[0] == "file" and _is_relative(words[1]):
        marker.file = words[1]
    elif len(words) == 1 and re.fullmatch(r"[A-Z_][A-Z0-9_]*=\S*", clause):
        name, value = clause.split("=", 1)
        marker.env[name] = value
    elif len(words) == 2 and words[0] == "scratch" and os.path.isabs(words[1]):
        marker.scratch.append(os.path.normpath(words[1]))
    elif words == ["in", "the", "source", "tree"]:
        marker.in_source_tree = True
    elif words == ["server"]:
        marker.server = True
    elif len(words) == 2 and words[0] == "exit" and words[1].isdigit():
        marker.exit_status = int(words[1])
    elif len(words) == 3 and words[:2] == ["cmake", "after"] and _is_relative(words[2]):
        marker.cmake_after = words[2]
    elif words == ["configure", "only"]:
        marker.configure_only = True
    elif words == ["ctest"]:
        marker.ctest = True
    else:
        raise MarkerError(f"unknown clause '{clause}'")


def _is_relative(path):
    return not os.path.isabs(path) and ".." not in path.split("/")


def read_blocks(root, page):
    """The page's fenced blocks, each with its parsed marker or the marker's error, and the
    line numbers of markers that no block follows."""
    with open(os.path.join(root, page), encoding="utf-8") as file:
        lines = file.read().split("\n")
    blocks, outside = _fenced_blocks(page, lines)
    markers, orphans = _markers(lines, outside, {block.line - 1 for block in blocks})
    for block in blocks:
        text = markers.get(block.line - 1)
        if text is None:
            block.marker_error = "no marker"
            continue
        try:
            block.marker = parse_marker(text)
        except MarkerError as error:
            block.marker_error = str(error)
    return blocks, orphans


def _fenced_blocks(page, lines):
    """The blocks, and the indexes of the lines outside every block."""
    blocks, outside = [], []
    index = 0
    while index < len(lines):
        opening = _FENCE.match(lines[index])
        if not opening:
            outside.append(index)
            index += 1
            continue
        indent, fence, language = opening.groups()
        closing = re.compile(r"^ {0,3}" + re.escape(fence[0]) + "{" + str(len(fence)) + r",}\s*$")
        block = Block(page, index + 1, language, "")
        index += 1
        while index < len(lines) and not closing.match(lines[index]):
            line = lines[index]
            block.text += (line[len(indent):] if line.startswith(indent) else line.lstrip()) + "\n"
            index += 1
        blocks.append(block)
        index += 1
    return blocks, outside


def _markers(lines, outside, fence_starts):
    """Each marker's text (a comment may span lines) by the index of the fence it stands
    before, and the line numbers of markers that stand before no fence."""
    markers, orphans = {}, []
    outside = set(outside)
    for index in sorted(outside):
        if not _ANY_MARKER.match(lines[index]):
            continue
        end = index
        while end in outside and "-->" not in lines[end]:
            end += 1
        following = end + 1
        while following in outside and not lines[following].strip():
            following += 1
        if end in outside and following in fence_starts:
            markers[following] = " ".join(line.strip() for line in lines[index:end + 1])
        else:
            orphans.append(index + 1)
    return markers, orphans

#!/usr/bin/env python3
"""Makes a tool's man page (section 1) with help2man from its --help, gzip -9n.

  man_page.py --program PATH --name TEXT --version X.Y.Z --include FILE --output PAGE.1.gz

On top of help2man: the version comes from the build (--version may print libraries of the
machine that runs it, which a man page must not hold); a program whose --help lists
"Sub-commands:" gets a SUB-COMMANDS section with each sub-command's own --help, less the
lines every sub-command shares; an "Exit codes:" block becomes the EXIT STATUS section;
--include adds the sections --help does not have (FILES, EXAMPLES, SEE ALSO, ...).
"""
import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def run_help(program, *words):
    return subprocess.run([program, *words, "--help"], check=True, capture_output=True,
                          text=True).stdout


def roff_text(text):
    """Plain text as roff lines, verbatim."""
    lines = []
    for line in text.rstrip("\n").split("\n"):
        line = line.replace("\\", "\\e").replace("-", "\\-")
        lines.append("\\&" + line if line.startswith((".", "'")) else line)
    return "\n".join(lines)


def sub_commands_section(program, main_help):
    block = re.search(r"^Sub-commands:\n((?:  .*\n)+)", main_help, re.M)
    if not block:
        return ""
    shared = set(main_help.split("\n"))
    parts = ["[SUB-COMMANDS]",
             "Each sub-command also takes the options of every sub-command (OPTIONS)."]
    for name in re.findall(r"^  (\S+)", block.group(1), re.M):
        own = [line for line in run_help(program, name).split("\n")
               if line == "" or line not in shared]
        text = re.sub(r"\n{3,}", "\n\n", "\n".join(own)).strip("\n")
        parts += [f".SS {name}", ".nf", roff_text(text), ".fi"]
    return "\n".join(parts) + "\n"


def move_exit_codes(page):
    """help2man leaves "Exit codes:" as a subsection of what precedes it."""
    match = re.search(r'^\.SS "Exit codes:"\n(.*?)(?=^\.SH |\Z)', page, re.S | re.M)
    if not match:
        return page
    page = page[:match.start()] + page[match.end():]
    section = '.SH "EXIT STATUS"\n' + match.group(1)
    at = page.find(".SH ENVIRONMENT")
    return page[:at] + section + page[at:] if at >= 0 else page + section


def main():
    parser = argparse.ArgumentParser()
    for option in ("--program", "--name", "--version", "--include", "--output"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    include = Path(args.include).read_text() + sub_commands_section(args.program,
                                                                     run_help(args.program))
    with tempfile.TemporaryDirectory() as scratch:
        include_file = Path(scratch, "include.h2m")
        include_file.write_text(include)
        page = subprocess.run(
            ["help2man", "--no-info", "--section", "1", "--name", args.name,
             "--version-string", args.version, "--include", str(include_file), args.program],
            check=True, capture_output=True, text=True).stdout
    page = move_exit_codes(page)
    compressed = subprocess.run(["gzip", "-9n"], input=page.encode(), check=True,
                                capture_output=True).stdout
    Path(args.output).write_bytes(compressed)


if __name__ == "__main__":
    sys.exit(main())

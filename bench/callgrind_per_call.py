#!/usr/bin/env python3
"""Instructions per call from two callgrind runs of the same driver that differ only
in their number of calls: (high - low) / (calls_high - calls_low), so that start-up,
warm-up and tear-down cancel. Prints one "callgrind" result line (the given fields,
then ir_low, ir_high, ir_per_call, malloc_per_call); with --functions FILE also writes
the named functions whose inclusive instructions per call are largest (a stripped
library's internals have only addresses, and are left out).

  callgrind_per_call.py LOW.out HIGH.out CALLS_LOW CALLS_HIGH [--fields "k=v ..."]
                        [--functions FILE] [--top N]
"""
import argparse
import re
import subprocess
import sys

ANNOTATE_LINE = re.compile(r"^\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(\S.*)$")


def total_instructions(path):
    """The run's Ir total, from the file's "totals:" (or "summary:") line."""
    summary = None
    with open(path, encoding="utf-8", errors="replace") as stream:
        for line in stream:
            if line.startswith("totals:"):
                return int(line.split()[1])
            if line.startswith("summary:"):
                summary = int(line.split()[1])
    if summary is None:
        raise ValueError(f"{path}: no totals line")
    return summary


def malloc_calls(path):
    """How often malloc was called, summed over every call site in the file. Function
    names are compressed: "(id) name" the first time, "(id)" after, in one table that
    fn= and cfn= lines share."""
    names = {}
    count = 0
    callee = None
    with open(path, encoding="utf-8", errors="replace") as stream:
        for line in stream:
            if line.startswith(("fn=", "cfn=")):
                key, _, text = line.rstrip("\n").partition("=")
                match = re.match(r"\((\d+)\)(?: (.*))?$", text)
                name = text
                if match:
                    if match.group(2) is not None:
                        names[match.group(1)] = match.group(2)
                    name = names.get(match.group(1))
                if key == "cfn":
                    callee = name
            elif line.startswith("calls=") and callee == "malloc":
                count += int(line[6:].split()[0])
    return count


def inclusive_by_function(path):
    """Inclusive Ir of every function, as callgrind_annotate counts it."""
    output = subprocess.run(
        ["callgrind_annotate", "--inclusive=yes", "--threshold=100", path],
        check=True, capture_output=True, text=True).stdout
    costs = {}
    for line in output.splitlines():
        match = ANNOTATE_LINE.match(line)
        if match and "PROGRAM TOTALS" not in match.group(2) and "???:0x" not in match.group(2):
            name = re.sub(r"\s+\[[^\]]*\]$", "", match.group(2))
            costs[name] = costs.get(name, 0) + int(match.group(1).replace(",", ""))
    return costs


def write_functions(low, high, calls, top, target):
    low_costs = inclusive_by_function(low)
    high_costs = inclusive_by_function(high)
    per_call = {name: (cost - low_costs.get(name, 0)) / calls
                for name, cost in high_costs.items()}
    ranked = sorted(per_call.items(), key=lambda item: -item[1])[:top]
    with open(target, "w", encoding="utf-8") as out:
        out.write("# inclusive instructions per call (difference of the two runs)\n")
        for name, cost in ranked:
            out.write(f"{cost:12.0f}  {name}\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("low")
    parser.add_argument("high")
    parser.add_argument("calls_low", type=int)
    parser.add_argument("calls_high", type=int)
    parser.add_argument("--fields", default="")
    parser.add_argument("--functions")
    parser.add_argument("--top", type=int, default=150)
    args = parser.parse_args()
    calls = args.calls_high - args.calls_low
    if calls <= 0:
        sys.exit("callgrind_per_call.py: CALLS_HIGH must exceed CALLS_LOW")
    try:
        ir_low = total_instructions(args.low)
        ir_high = total_instructions(args.high)
    except ValueError as problem:
        sys.exit(f"callgrind_per_call.py: {problem}")
    mallocs = (malloc_calls(args.high) - malloc_calls(args.low)) / calls
    fields = f" {args.fields}" if args.fields else ""
    print(f"callgrind{fields} calls_low={args.calls_low} calls_high={args.calls_high} "
          f"ir_low={ir_low} ir_high={ir_high} ir_per_call={(ir_high - ir_low) / calls:.1f} "
          f"malloc_per_call={mallocs:.2f}")
    if args.functions:
        write_functions(args.low, args.high, calls, args.top, args.functions)


if __name__ == "__main__":
    main()

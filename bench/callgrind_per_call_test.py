#!/usr/bin/env python3
"""Checks callgrind_per_call.py on small hand-made callgrind files: the totals line, and
malloc calls counted through compressed names, whichever line defined the name."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "callgrind_per_call.py")

# malloc is named first by an fn= line, then called through cfn=(2) alone; a second
# callee (calloc) must not count.
LOW = """events: Ir
fn=(1) main
cfn=(2) malloc
calls=3 0
0 30
fn=(2)
0 9
fn=(1)
cfn=(3) calloc
calls=5 0
0 50
totals: 1000
"""
HIGH = """events: Ir
fn=(2) malloc
0 9
fn=(1) main
cfn=(2)
calls=13 0
0 130
cfn=(3) calloc
calls=7 0
0 70
summary: 3000
"""


class CallgrindPerCall(unittest.TestCase):
    def run_script(self, low, high, calls_low, calls_high):
        with tempfile.TemporaryDirectory() as work:
            paths = []
            for name, text in (("low.out", low), ("high.out", high)):
                paths.append(os.path.join(work, name))
                with open(paths[-1], "w", encoding="utf-8") as out:
                    out.write(text)
            return subprocess.run(
                [sys.executable, SCRIPT, *paths, str(calls_low), str(calls_high),
                 "--fields", "mode=library"], capture_output=True, text=True)

    def test_per_call_figures(self):
        result = self.run_script(LOW, HIGH, 1, 3)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.split(), [
            "callgrind", "mode=library", "calls_low=1", "calls_high=3", "ir_low=1000",
            "ir_high=3000", "ir_per_call=1000.0", "malloc_per_call=5.00"])

    def test_refuses_counts_that_do_not_rise(self):
        result = self.run_script(LOW, HIGH, 3, 3)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("must exceed", result.stderr)

    def test_file_without_totals_fails(self):
        result = self.run_script("events: Ir\n", HIGH, 1, 3)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no totals line", result.stderr)


if __name__ == "__main__":
    unittest.main()

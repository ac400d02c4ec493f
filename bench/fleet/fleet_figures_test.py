#!/usr/bin/env python3
"""Checks of the fleet emulation's figures on small hand-made lines: which second a line
belongs to, the time to recover, and the amplification.

    python3 bench/fleet/fleet_figures_test.py
"""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import fleet_figures  # noqa: E402

START = 1_800_000_000


def agent_line(second, succeeded, **more):
    line = {"time": START + second, "started": succeeded, "succeeded": succeeded}
    line.update(more)
    return line


def rows_of(successes, arrivals=None, retries=None):
    """One host's successes per second, and the server's arrivals."""
    arrivals = arrivals or successes
    retries = retries or [0] * len(successes)
    server = [{"time": START + s, "arrived": a} for s, a in enumerate(arrivals)]
    agents = {"c1": [agent_line(s, n, retries=r)
                     for s, (n, r) in enumerate(zip(successes, retries))]}
    return fleet_figures.merge(START, len(successes), server, agents, {})


class MergeTest(unittest.TestCase):
    def test_lines_of_every_host_and_the_server_add_up_by_their_second(self):
        server = [{"time": START + 1, "arrived": 7, "answered": 5, "gone": 2}]
        agents = {"c1": [agent_line(1, 3, retries=1)], "c2": [agent_line(1, 2, retries=2),
                                                              agent_line(9, 100)]}
        samples = {START + 1: {"connections": 4, "most_per_host": 3}}
        rows = fleet_figures.merge(START, 3, server, agents, samples)
        self.assertEqual([row["second"] for row in rows], [0, 1, 2])
        self.assertEqual(rows[1]["arrived"], 7)
        self.assertEqual(rows[1]["succeeded"], 5)
        self.assertEqual(rows[1]["sent"], 5 + 3, "first attempts and retries")
        self.assertEqual(rows[1]["connections"], 4)
        self.assertEqual(sum(row["succeeded"] for row in rows), 5,
                         "a line outside the run is left out")


class RecoveryTest(unittest.TestCase):
    # steady 10/s for seconds 0-9 (the warm-up's first 5 left out), event 10-14.
    CASES = [
        ("back at once", [10] * 10 + [0] * 5 + [10] * 10, 0),
        ("back after 3 s", [10] * 10 + [0] * 5 + [2, 5, 8] + [10] * 10, 3),
        ("90 % counts as back", [10] * 10 + [0] * 5 + [9] * 10, 0),
        ("a spike above steady counts as back", [10] * 10 + [0] * 5 + [30, 12] + [10] * 8, 0),
        ("one good second between bad ones is not", [10] * 10 + [0] * 5 + [10, 0, 0] +
         [10] * 6, 3),
        ("never back", [10] * 10 + [0] * 5 + [5] * 10, None),
        ("back too late to hold for 5 s", [10] * 10 + [0] * 5 + [0] * 7 + [10] * 3, None),
    ]

    def test_the_time_to_recover_counts_from_the_events_end(self):
        for name, successes, expected in self.CASES:
            with self.subTest(name):
                figures = fleet_figures.figures(rows_of(successes), warm=10, event_seconds=5,
                                                has_event=True)
                self.assertEqual(figures["steady_successes"], 10)
                self.assertEqual(figures["recovery_seconds"], expected)


class AmplificationTest(unittest.TestCase):
    def test_ratios_are_over_the_steady_rate_of_the_same_run(self):
        successes = [10] * 10 + [0] * 5 + [10] * 5
        arrivals = [10] * 10 + [0] * 5 + [40, 20, 10, 10, 10]
        retries = [0] * 10 + [30] * 5 + [0] * 5
        figures = fleet_figures.figures(rows_of(successes, arrivals, retries), warm=10,
                                        event_seconds=5, has_event=True)
        self.assertEqual(figures["peak_arrivals_ratio"], 4.0)
        self.assertEqual(figures["peak_arrivals_after_ratio"], 4.0)
        self.assertAlmostEqual(figures["arrivals_ratio"], 90 / (10 * 10))
        self.assertEqual(figures["retries"], 150)
        self.assertEqual(figures["peak_sent_ratio"], 3.0, "30 retries over 10 first attempts")

    def test_a_run_without_an_event_has_only_its_steady_figures(self):
        figures = fleet_figures.figures(rows_of([10] * 20), warm=20, event_seconds=0,
                                        has_event=False)
        self.assertEqual(figures["steady_arrivals"], 10)
        self.assertNotIn("recovery_seconds", figures)


if __name__ == "__main__":
    unittest.main()

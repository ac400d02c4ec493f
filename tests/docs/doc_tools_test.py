#!/usr/bin/env python3
"""The marker check and the example runner on small pages of their own: each must fail
where a page is wrong, or the documentation's examples could go unrun unnoticed.

    doc_tools_test.py --server ASC_LOCAL_SERVER
"""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = os.path.join(HERE, "..", "..", "tools", "local_server", "seed.json")
sys.path.insert(0, HERE)
import doc_markers_check  # noqa: E402
import markdown_blocks  # noqa: E402

SERVER = None  # set by main()


def make_tree(directory, pages):
    """A source tree holding pages ({path: text}) and the local server's seed."""
    for path, text in pages.items():
        os.makedirs(os.path.dirname(os.path.join(directory, path)), exist_ok=True)
        with open(os.path.join(directory, path), "w", encoding="utf-8") as file:
            file.write(textwrap.dedent(text))
    os.makedirs(os.path.join(directory, "tools", "local_server"), exist_ok=True)
    shutil.copy(SEED, os.path.join(directory, "tools", "local_server", "seed.json"))


def fence(language, body, marker=None):
    return (f"{marker}\n" if marker else "") + f"```{language}\n{body}\n```\n"


class MarkerCheckTest(unittest.TestCase):
    def problems(self, page, tests=("my_test",), pending=()):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"README.md": page, "scripts/run.sh": "#!/bin/sh\n"})
            os.chmod(os.path.join(root, "scripts/run.sh"), 0o755)
            return doc_markers_check.check(root, list(tests), set(pending))

    def test_a_fully_marked_page_passes(self):
        page = "\n".join([
            fence("sh", "echo hi", "<!-- example: run docs; server; exit 0 -->"),
            fence("", "output", "<!-- not run: output\n     of the block above -->"),
            fence("c", "int main(void) { return 0; }",
                  "<!-- example: run by my_test; file host.c -->"),
            fence("sh", "scripts/run.sh --all   # the whole run", "<!-- example: run by CI -->"),
        ])
        self.assertEqual(self.problems(page), [])

    def test_wrong_pages_fail(self):
        used = fence("c", "", "<!-- example: run by my_test -->")
        cases = [
            ("an unmarked block", fence("sh", "ls"), "README.md:1: no marker"),
            ("an unmarked block without language", fence("", "ls"), "no marker"),
            ("an unknown clause", fence("sh", "ls", "<!-- example: run docs; fast -->"),
             "unknown clause 'fast'"),
            ("an unknown stage", fence("sh", "ls", "<!-- example: run nightly -->"),
             "neither 'run STAGE'"),
            ("'not run' without a reason", fence("sh", "ls", "<!-- not run: -->"),
             "needs a reason"),
            ("a marker with no block", "<!-- not run: output -->\ntext\n",
             "README.md:1: a marker with no block after it"),
            ("a C block for the runner", fence("c", "", "<!-- example: run docs -->"),
             "the runner runs only"),
            ("an unknown test", fence("sh", "", "<!-- example: run by other_test -->"),
             "no test other_test"),
            ("a test without its block", fence("sh", "ls", "<!-- not run: x -->"),
             "test my_test runs 0 blocks"),
            ("a test with two blocks", used, "test my_test runs 2 blocks"),
            ("CI running a command of no script", fence("sh", "make check",
                                                        "<!-- example: run by CI -->"),
             "'make' is not a script of this repository"),
            ("a missing cmake prelude",
             fence("cmake", "", "<!-- example: run docs; cmake after none.cmake -->"),
             "no file none.cmake"),
            ("cmake clauses on a sh block", fence("sh", "", "<!-- example: run docs; ctest -->"),
             "cmake clauses on a block that is not cmake"),
        ]
        for name, page, expected in cases:
            with self.subTest(name):
                # Each page but the first of the two test cases also holds my_test's block.
                problems = self.problems(page if "my_test runs 0" in expected else page + used)
                self.assertTrue(any(expected in problem for problem in problems), problems)

    def test_pending_pages(self):
        unmarked = fence("sh", "ls") + fence("c", "", "<!-- example: run by my_test -->")
        self.assertEqual(self.problems(unmarked, pending=["README.md"]), [])
        marked = fence("c", "", "<!-- example: run by my_test -->")
        self.assertIn("README.md: every block has its marker; take it off the pending list",
                      self.problems(marked, pending=["README.md"]))


class BlockParsingTest(unittest.TestCase):
    def test_blocks_and_their_text(self):
        page = "\n".join([
            "<!-- example: run docs; A=1; B=two -->",
            "",
            "  ```sh",
            "  echo $A",
            "  ````",  # longer than the opening fence: closes it
            "````cmake",
            "```",     # shorter: inside the block
            "````",
        ])
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"README.md": page})
            blocks, orphans = markdown_blocks.read_blocks(root, "README.md")
        self.assertEqual(orphans, [])
        self.assertEqual([(b.line, b.language, b.text) for b in blocks],
                         [(3, "sh", "echo $A\n"), (6, "cmake", "```\n")])
        self.assertEqual(blocks[0].marker.env, {"A": "1", "B": "two"})
        self.assertEqual(blocks[1].marker_error, "no marker")


class RunnerTest(unittest.TestCase):
    def run_stage(self, pages, stage="docs"):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, pages)
            result = subprocess.run(
                [sys.executable, os.path.join(HERE, "doc_examples_run.py"), "--root", root,
                 "--stage", stage, "--path", os.path.dirname(SERVER), "--timeout", "60"],
                capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr

    def test_blocks_run_in_order_with_their_clauses(self):
        query = ("import os, urllib.request; urllib.request.urlopen(urllib.request.Request("
                 "os.environ['ASC_BASE_URL'] + '/api/account_server/v2/tenants/tenant-1', "
                 "headers={'Authorization': 'Bearer ' + os.environ['ASC_ACCESS_TOKEN']}))")
        pages = {
            "README.md": fence("", "hello", "<!-- example: run by a_test; file data.txt -->")
            + fence("sh", 'grep -qx hello data.txt; echo "$GREETING" > made.txt',
                    "<!-- example: run docs; GREETING=hi -->")
            + fence("python", query, "<!-- example: run docs; server -->"),
            "docs/later.md": fence("sh", "grep -qx hi made.txt; exit 3",
                                   "<!-- example: run docs; exit 3 -->")
            + fence("sh", "false", "<!-- example: run package -->"),
        }
        status, output = self.run_stage(pages)
        self.assertEqual(status, 0, output)
        self.assertIn("stage docs: 3 blocks ran as written", output)

    def test_failing_blocks_fail_the_stage(self):
        cases = [
            ("a failing command", fence("sh", "true\nfalse\ntrue", "<!-- example: run docs -->"),
             "README.md:2 exited with 1, not 0"),
            ("an unset variable", fence("sh", 'echo "$NO_SUCH_VARIABLE"',
                                        "<!-- example: run docs -->"), "exited with 1"),
            ("a failing pipe", fence("sh", "false | cat", "<!-- example: run docs -->"),
             "exited with 1"),
            ("python raising", fence("python", "raise SystemExit(5)",
                                     "<!-- example: run docs -->"), "exited with 5, not 0"),
            ("the wrong exit status", fence("sh", "true", "<!-- example: run docs; exit 4 -->"),
             "exited with 0, not 4"),
            ("a process left running", fence("sh", "sleep 60 &", "<!-- example: run docs -->"),
             "left processes running"),
            ("a failing ctest", fence("cmake", "enable_testing()\nadd_test(NAME t COMMAND false)",
                                      "<!-- example: run docs; ctest -->"), "ctest --test-dir"),
            ("no block for the stage", fence("sh", "true", "<!-- example: run package -->"),
             "no block is marked 'run docs'"),
        ]
        for name, page, expected in cases:
            with self.subTest(name):
                status, output = self.run_stage({"README.md": page})
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

    def test_scratch_paths(self):
        with tempfile.TemporaryDirectory() as parent:
            scratch = os.path.join(parent, "prefix")
            page = fence("sh", f"touch {scratch}/file",
                         f"<!-- example: run docs; scratch {scratch} -->")
            status, output = self.run_stage({"README.md": page})
            self.assertEqual(status, 0, output)
            self.assertFalse(os.path.exists(scratch), "the stage left its scratch path")
            os.mkdir(scratch)
            status, output = self.run_stage({"README.md": page})
            self.assertEqual(status, 1, output)
            self.assertIn(f"{scratch} exists already", output)
            self.assertTrue(os.path.isdir(scratch), "the stage removed what it did not make")


def main():
    global SERVER
    if len(sys.argv) != 3 or sys.argv[1] != "--server":
        sys.exit(__doc__)
    SERVER = sys.argv[2]
    unittest.main(argv=sys.argv[:1])


if __name__ == "__main__":
    main()

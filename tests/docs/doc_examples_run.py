#!/usr/bin/env python3
"""Runs, as written, every block of the documentation marked for one stage
(`<!-- example: run STAGE ... -->`, see markdown_blocks.py), page after page in one
working directory, and fails at the first block that fails.

    doc_examples_run.py --root SOURCE_TREE --stage docs|package|fuzz
                        [--install BUILD_DIR] [--path DIR]... [--timeout SECONDS]
                        [--verbose]

The working directory is a copy of the source tree whose build/ links to the tree's
build directories, so a block may write where it likes; the pages run in the order of
markdown_blocks.pages (README.md first), so a later page may use what an earlier one made.
Blocks run with Debian's default PATH, as on the fresh machine the README is written for;
--path directories come first, then with --install the bin/ of a scratch `cmake --install`
of BUILD_DIR, which is also CMAKE_PREFIX_PATH (and its Python package is on PYTHONPATH).
As root without sudo, `sudo` runs the command itself. pip never reaches a package index.

A sh block runs with `bash -eu -o pipefail`, a python block with python3, and a cmake
block in a generated project: cmake_minimum_required, project(), the `cmake after` file,
then the block; it is configured (ASC_SOURCE_DIR is the copy of the source tree), built
and, with `ctest`, tested. A block must end with its exit status and leave no process
behind. `scratch` paths are removed after the stage; in the package stage, so are the
Debian packages the blocks installed, and the package list must then be as before.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import local_server
import markdown_blocks

DEBIAN_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


class ExampleFailed(Exception):
    pass


def say(text):
    print(f"doc_examples_run: {text}", flush=True)


def copy_tree(root, view):
    def ignore(directory, names):
        at_top = os.path.samefile(directory, root)
        return {name for name in names if name == "__pycache__" or
                (at_top and (name.startswith("build") or name in ("out", ".git")))}
    shutil.copytree(root, view, symlinks=True, ignore=ignore)
    builds = os.path.join(root, "build")
    os.makedirs(os.path.join(view, "build"))
    if os.path.isdir(builds):
        for name in os.listdir(builds):
            if not is_build_of_other_source(os.path.join(builds, name), root):
                os.symlink(os.path.join(builds, name), os.path.join(view, "build", name))


def is_build_of_other_source(directory, root):
    """A CMake build of another source, such as build/example of README.md's example host,
    is left out: the example that made it would configure it again from the copy."""
    try:
        with open(os.path.join(directory, "CMakeCache.txt"), encoding="utf-8") as cache:
            for line in cache:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    home = line.split("=", 1)[1].strip()
                    return os.path.realpath(home) != os.path.realpath(root)
    except OSError:
        pass  # not a CMake build: data such as the backports libcurl
    return False


def link_build_dir(view, build_dir):
    link = os.path.join(view, "build", os.path.basename(os.path.normpath(build_dir)))
    if not os.path.lexists(link):
        os.symlink(os.path.abspath(build_dir), link)


def run_group(command, cwd, env, timeout, log):
    """Runs command in a process group of its own, its output appended to log; returns its
    exit status. Fails when it times out or leaves a process of its group running."""
    with open(log, "a", encoding="utf-8") as output:
        output.write(f"$ {' '.join(command)}\n")
        output.flush()
        # No input: a command that asks would otherwise wait for ever.
        process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                   stdout=output, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        try:
            status = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            raise ExampleFailed(f"still running after {timeout} s: {' '.join(command)}")
    # A process stopped by a signal a moment ago may still be on its way out.
    for _ in range(100):
        try:
            os.killpg(process.pid, 0)
        except ProcessLookupError:
            return status
        time.sleep(0.1)
    os.killpg(process.pid, signal.SIGKILL)
    raise ExampleFailed(f"{' '.join(command)} left processes running (now killed)")


class Stage:
    def __init__(self, args, work):
        self.root = os.path.abspath(args.root)
        self.stage = args.stage
        self.timeout = args.timeout
        self.verbose = args.verbose
        self.work = work
        self.view = os.path.join(work, "src")
        copy_tree(self.root, self.view)
        if args.install:
            link_build_dir(self.view, args.install)
        self.env = self.base_environment(args)
        self.scratch = []
        self.count = 0
        self.log = ""

    def base_environment(self, args):
        env = dict(os.environ, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1",
                   PYTHONDONTWRITEBYTECODE="1", DEBIAN_FRONTEND="noninteractive")
        for name in ("VIRTUAL_ENV", "PYTHONHOME", "PYTHONPATH"):
            env.pop(name, None)
        path = [os.path.abspath(directory) for directory in args.path]
        if args.install:
            prefix = os.path.join(self.work, "prefix")
            self.quiet(["cmake", "--install", args.install, "--prefix", prefix])
            path.append(os.path.join(prefix, "bin"))
            env["CMAKE_PREFIX_PATH"] = prefix
            env["PYTHONPATH"] = os.path.join(prefix, "lib", "python3", "dist-packages")
        if os.geteuid() == 0 and not shutil.which("sudo", path=DEBIAN_PATH):
            shim = os.path.join(self.work, "shim")
            os.makedirs(shim)
            with open(os.path.join(shim, "sudo"), "w", encoding="utf-8") as file:
                file.write('#!/bin/sh\n# root already: run the command itself\nexec "$@"\n')
            os.chmod(os.path.join(shim, "sudo"), 0o755)
            path.append(shim)
        env["PATH"] = ":".join(path + [DEBIAN_PATH])
        return env

    def quiet(self, command, **kwargs):
        result = subprocess.run(command, capture_output=True, text=True, **kwargs)
        if result.returncode != 0:
            raise ExampleFailed(f"{' '.join(command)}: exit {result.returncode}\n"
                                f"{result.stdout}{result.stderr}")
        return result.stdout

    def run_page(self, page, blocks):
        for block in blocks:
            if block.marker and block.marker.file:
                with open(os.path.join(self.view, block.marker.file), "w",
                          encoding="utf-8") as file:
                    file.write(block.text)
        for block in blocks:
            marker = block.marker
            if marker and marker.run and marker.stage == self.stage:
                self.run_block(block)

    def run_block(self, block):
        marker = block.marker
        for path in marker.scratch:
            self.claim_scratch(path)
        env = dict(self.env, **marker.env)
        cwd = self.root if marker.in_source_tree else self.view
        self.log = os.path.join(self.work, f"block-{self.count}.log")
        open(self.log, "w", encoding="utf-8").close()
        what = f"{block.where()}: {block.language} block" + "".join(
            f" {name}={value}" for name, value in marker.env.items())
        started = time.monotonic()
        server = None
        try:
            server = self.start_server(env) if marker.server else None
            if block.language == "cmake":
                self.run_cmake(block, env, cwd)
            else:
                self.run_script(block, env, cwd)
        except ExampleFailed:
            say(f"{what} failed; its output:")
            self.show_log()
            raise
        finally:
            if server:
                server.send_signal(signal.SIGTERM)
                server.wait()
        say(f"{what}: ran ({time.monotonic() - started:.1f} s)")
        if self.verbose:
            self.show_log()
        self.count += 1

    def show_log(self):
        with open(self.log, encoding="utf-8", errors="replace") as log:
            text = log.read()
        sys.stdout.write(text if text.endswith("\n") else text + "\n")
        sys.stdout.flush()

    def run_script(self, block, env, cwd):
        script = os.path.join(self.work, f"block-{self.count}.{block.language}")
        with open(script, "w", encoding="utf-8") as file:
            file.write(block.text)
        if block.language == "sh":
            command = ["bash", "-eu", "-o", "pipefail", script]
        else:
            command = [shutil.which("python3", path=env["PATH"]) or "python3", script]
        status = run_group(command, cwd, env, self.timeout, self.log)
        if status != block.marker.exit_status:
            raise ExampleFailed(f"{block.where()} exited with {status}, "
                                f"not {block.marker.exit_status}")

    def run_cmake(self, block, env, cwd):
        marker = block.marker
        project = os.path.join(self.work, f"cmake-{self.count}")
        os.makedirs(project)
        source_dir = cwd
        lines = ["cmake_minimum_required(VERSION 3.25)",
                 "project(doc_example LANGUAGES C CXX)"]
        if marker.cmake_after:
            lines.append(f'include("{os.path.join(source_dir, marker.cmake_after)}")')
        with open(os.path.join(project, "CMakeLists.txt"), "w", encoding="utf-8") as file:
            file.write("\n".join(lines) + "\n" + block.text)
        build = os.path.join(project, "build")
        steps = [["cmake", "-S", project, "-B", build, "--no-warn-unused-cli",
                  f"-DASC_SOURCE_DIR={source_dir}"]]
        if not marker.configure_only:
            steps.append(["cmake", "--build", build])
        if marker.ctest:
            steps.append(["ctest", "--test-dir", build, "--output-on-failure",
                          "--no-tests=error"])
        for step in steps:
            if run_group(step, project, env, self.timeout, self.log) != 0:
                raise ExampleFailed(f"{block.where()}: {' '.join(step)} failed")

    def start_server(self, env):
        seed = os.path.join(self.root, "tools", "local_server", "seed.json")
        url_file = os.path.join(self.work, f"server-{self.count}.url")
        server = shutil.which("asc-local-server", path=env["PATH"])
        if not server:
            raise ExampleFailed("'server': no asc-local-server on the PATH")
        started = local_server.start(server, seed, url_file)
        if started is None:
            raise ExampleFailed("the local server did not start")
        process, env["ASC_BASE_URL"] = started
        with open(seed, encoding="utf-8") as file:
            env["ASC_ACCESS_TOKEN"] = json.load(file)["tokens"][0]
        return process

    def claim_scratch(self, path):
        if path in self.scratch:
            return
        if os.path.lexists(path):
            raise ExampleFailed(f"{path} exists already; the example writes it, and the "
                                "stage removes it afterwards: move it away first")
        self.as_root_if_needed(["mkdir", "-p", path], os.path.dirname(path))
        self.scratch.append(path)
        if not os.access(path, os.W_OK):
            self.as_root_if_needed(["chown", f"{os.getuid()}:{os.getgid()}", path], path)

    def as_root_if_needed(self, command, directory):
        if os.geteuid() != 0 and not os.access(directory, os.W_OK):
            command = ["sudo"] + command
        self.quiet(command)

    def remove_scratch(self):
        for path in self.scratch:
            self.as_root_if_needed(["rm", "-rf", path], os.path.dirname(path))


def installed_packages():
    if not shutil.which("dpkg-query"):
        return set()
    output = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version} ${Status}\\n"],
                            capture_output=True, text=True, check=True).stdout
    return {line for line in output.splitlines() if line.endswith(" installed")}


def restore_packages(before):
    """Purges what the blocks installed; fails unless the package list is as before."""
    after = installed_packages()
    if after == before:
        return
    new = sorted(line.split()[0] for line in after - before)
    say(f"purging what the examples installed: {' '.join(new)}")
    command = ["apt-get", "purge", "-y", "-q", "-o", "DPkg::Lock::Timeout=300"] + new
    if os.geteuid() != 0:
        command = ["sudo"] + command
    subprocess.run(command, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                   capture_output=True, check=False)
    changed = installed_packages() ^ before
    if changed:
        raise ExampleFailed("the machine's packages differ after the stage: "
                            + "; ".join(sorted(changed)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--stage", required=True, choices=markdown_blocks.STAGES)
    parser.add_argument("--install", help="a build tree to install into a scratch prefix")
    parser.add_argument("--path", action="append", default=[])
    parser.add_argument("--timeout", type=int, default=900, help="seconds per command")
    parser.add_argument("--verbose", action="store_true", help="show every block's output")
    args = parser.parse_args()

    # Only the package stage installs packages; elsewhere another stage may be at it.
    packages = installed_packages() if args.stage == "package" else None
    status = 0
    with tempfile.TemporaryDirectory(prefix="asc-doc-examples.") as work:
        stage = None
        try:
            stage = Stage(args, work)
            for page in markdown_blocks.pages(stage.root):
                stage.run_page(page, markdown_blocks.read_blocks(stage.root, page)[0])
            if stage.count == 0:
                raise ExampleFailed(f"no block is marked 'run {args.stage}'")
        except ExampleFailed as failure:
            print(f"doc_examples_run: {failure}", file=sys.stderr)
            status = 1
        finally:
            try:
                if stage:
                    stage.remove_scratch()
                if packages is not None:
                    restore_packages(packages)
            except ExampleFailed as failure:
                print(f"doc_examples_run: {failure}", file=sys.stderr)
                status = 1
    if status == 0:
        say(f"stage {args.stage}: {stage.count} block{'' if stage.count == 1 else 's'} "
            "ran as written")
    sys.exit(status)


if __name__ == "__main__":
    main()

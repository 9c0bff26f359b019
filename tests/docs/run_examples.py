#!/usr/bin/env python3
"""Runs the examples of the README and of doc/*.md, and fails on any drift.

Every fenced block of shell, Python or JavaScript must carry a marker, an
HTML comment on the line before it (blank lines between are allowed):

  <!-- example: run -->            the block is run
  <!-- example: skip (REASON) -->  it is not, for the reason given
  <!-- output -->                  before a plain block after a run block:
                                   the output that block must give

A shell block whose lines begin with "$ " is a transcript: each command is
run on its own, and the lines after it up to the next command are its
output. Output is compared exactly (trailing spaces and blank lines at the
end aside): standard output first, then standard error. A command must
exit 0 unless its line says otherwise with a comment "# exit status N".
The blocks of one page run in order in one scratch folder, so a block may
use the files an earlier one made; `build` there leads to the build tree,
its bin/ is on PATH and its python/ on PYTHONPATH.

usage: run_examples.py --build BUILD [--python PYTHON | --skip-python]
                       (--source TOP | FILE.md...)
--source TOP takes TOP/README.md and every TOP/doc/*.md.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

SHELL = {"sh", "bash", "shell", "console"}
PYTHON = {"python", "py"}
JAVASCRIPT = {"js", "javascript", "mjs"}
NEEDS_MARKER = SHELL | PYTHON | JAVASCRIPT
RUNNABLE = SHELL | PYTHON

RUN = re.compile(r"^<!-- example: run -->$")
SKIP = re.compile(r"^<!-- example: skip \((.+)\) -->$")
OUTPUT = re.compile(r"^<!-- output -->$")
ANY_MARKER = re.compile(r"^<!-- (example|output)\b")
EXIT_STATUS = re.compile(r"#\s*exit status (\d+)")


class Block:
    def __init__(self, line, language, text, marker, reason):
        self.line = line  # of the opening fence, from 1
        self.language = language
        self.text = text
        self.marker = marker  # "run", "skip", "output" or None
        self.reason = reason


def read_blocks(path, problems):
    lines = open(path, encoding="utf-8").read().split("\n")
    blocks = []
    i = 0
    while i < len(lines):
        fence = re.match(r"^\s*(`{3,}|~{3,})\s*([\w+-]*)\s*$", lines[i])
        if not fence:
            i += 1
            continue
        start = i
        body = []
        i += 1
        indent = len(lines[start]) - len(lines[start].lstrip())
        while i < len(lines) and lines[i].strip() != fence.group(1):
            body.append(lines[i][indent:] if lines[i][:indent].isspace() else lines[i])
            i += 1
        if i == len(lines):
            problems.append(f"{path}:{start + 1}: a fenced block that never closes")
        i += 1
        before = start - 1
        while before >= 0 and not lines[before].strip():
            before -= 1
        comment = lines[before].strip() if before >= 0 else ""
        marker, reason = None, None
        if RUN.match(comment):
            marker = "run"
        elif SKIP.match(comment):
            marker, reason = "skip", SKIP.match(comment).group(1).strip()
        elif OUTPUT.match(comment):
            marker = "output"
        elif ANY_MARKER.match(comment):
            problems.append(f"{path}:{before + 1}: a marker this test does not know: {comment}")
        blocks.append(Block(start + 1, fence.group(2).lower(), "\n".join(body) + "\n", marker, reason))
    return blocks


def normalized(text):
    lines = [line.rstrip() for line in text.replace("\r\n", "\n").split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines)


def transcript(text):
    """The commands of a "$ " block, each with the output shown after it."""
    steps = []
    lines = text.rstrip("\n").split("\n")
    i = 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            i += 1
            continue
        command = lines[i][2:]
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command = command + "\n" + lines[i]
        i += 1
        shown = []
        while i < len(lines) and not lines[i].startswith("$ "):
            shown.append(lines[i])
            i += 1
        steps.append((command, "\n".join(shown)))
    return steps


class Page:
    def __init__(self, path, build, python):
        self.path = path
        self.python = python  # None: Python blocks are not run
        self.scratch = tempfile.TemporaryDirectory(prefix="stashbox-docs-")
        self.folder = self.scratch.name
        os.symlink(build, os.path.join(self.folder, "build"))
        self.env = dict(os.environ)
        self.env.update({
            "PATH": os.path.join(build, "bin") + os.pathsep + os.environ.get("PATH", ""),
            "PYTHONPATH": os.path.join(build, "python"),
            "HOME": self.folder,
            "XDG_CONFIG_HOME": os.path.join(self.folder, ".config"),
            "TMPDIR": self.folder,
            "LC_ALL": "C.UTF-8",
            "NO_COLOR": "1",
        })
        for name in ("VISUAL", "EDITOR", "COLUMNS", "STASHBOX_MODULE"):
            self.env.pop(name, None)

    def run(self, argv, stdin_text=None):
        done = subprocess.run(argv, cwd=self.folder, env=self.env, input=stdin_text,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        out = done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")
        return done.returncode, out


def check_output(where, what, status, wanted_status, got, wanted):
    problems = []
    if status != wanted_status:
        problems.append(f"{where}: {what} exited {status}, not {wanted_status}:\n{got}")
    elif wanted is not None and normalized(got) != normalized(wanted):
        problems.append(f"{where}: {what} printed\n{normalized(got)}\n"
                        f"--- where the page shows\n{normalized(wanted)}")
    return problems


def run_block(page, block, output):
    where = f"{page.path}:{block.line}"
    if block.language in PYTHON:
        if page.python is None:
            return []
        status, got = page.run([page.python, "-"], block.text.encode())
        return check_output(where, "the block", status, 0, got, output)
    steps = transcript(block.text)
    if not steps:
        status, got = page.run(["sh", "-e", "-c", block.text])
        return check_output(where, "the block", status, 0, got, output)
    if output is not None:
        return [f"{where}: a transcript shows its output itself, not in an output block"]
    problems = []
    for command, shown in steps:
        said = EXIT_STATUS.search(command)
        status, got = page.run(["sh", "-c", command])
        problems += check_output(where, f"'{command}'", status, int(said.group(1)) if said else 0,
                                 got, shown)
    return problems


def check_page(path, build, python):
    problems = []
    blocks = read_blocks(path, problems)
    page = Page(path, build, python)
    ran = 0
    for index, block in enumerate(blocks):
        where = f"{path}:{block.line}"
        following = blocks[index + 1] if index + 1 < len(blocks) else None
        output = following.text if following is not None and following.marker == "output" else None
        if block.marker == "output":
            previous = blocks[index - 1] if index > 0 else None
            if previous is None or previous.marker != "run" or block.language:
                problems.append(f"{where}: an output block must be a plain block after a run block")
            continue
        if block.language not in NEEDS_MARKER:
            if block.marker is not None:
                problems.append(f"{where}: a marked block of '{block.language or 'plain'}' text, "
                                "which this test cannot run")
            continue
        if block.marker is None:
            problems.append(f"{where}: a {block.language} block marked neither "
                            "'<!-- example: run -->' nor '<!-- example: skip (REASON) -->'")
        elif block.marker == "run":
            if block.language not in RUNNABLE:
                problems.append(f"{where}: a {block.language} block marked run; this test runs "
                                "only shell and Python")
            else:
                problems += run_block(page, block, output)
                ran += 1
    page.scratch.cleanup()
    print(f"{path}: {ran} blocks run")
    return problems


def main():
    parser = argparse.ArgumentParser(description="Runs the documentation's examples.")
    parser.add_argument("--build", required=True, help="the build tree (its bin/ and python/)")
    parser.add_argument("--python", default=sys.executable, help="the python3 to run Python blocks")
    parser.add_argument("--skip-python", action="store_true",
                        help="check the Python blocks' markers but run none (no package built)")
    parser.add_argument("--source", help="the source tree: its README.md and doc/*.md")
    parser.add_argument("pages", nargs="*")
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    pages = list(arguments.pages)
    if arguments.source:
        pages.append(os.path.join(arguments.source, "README.md"))
        pages += sorted(glob.glob(os.path.join(arguments.source, "doc", "*.md")))
    if not pages:
        parser.error("no pages: give --source or FILE.md")
    python = None if arguments.skip_python else arguments.python
    if python is None:
        print("Python blocks not run: the build has no Python package")
    problems = []
    for page in pages:
        problems += check_page(page, build, python)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

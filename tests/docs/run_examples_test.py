#!/usr/bin/env python3
"""The examples' checker on small pages: what it must pass and what it must
refuse, so that a drifting or unmarked example cannot slip through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_examples.py")
RUN = "<!-- example: run -->"
OUTPUT = "<!-- output -->"

# (name, page, passes, what the refusal says)
CASES = [
    ("unmarked shell block", "```sh\necho hi\n```\n", False, "marked neither"),
    ("unmarked Python block", "```python\nprint(1)\n```\n", False, "marked neither"),
    ("plain text needs no marker", "```\nany text\n```\n", True, ""),
    ("skip with its reason", "<!-- example: skip (installs to /usr/local) -->\n```sh\nfalse\n```\n",
     True, ""),
    ("skip without a reason", "<!-- example: skip -->\n```sh\nfalse\n```\n", False,
     "does not know"),
    ("output as shown", f"{RUN}\n```sh\necho hi\n```\n\n{OUTPUT}\n```\nhi\n```\n", True, ""),
    ("output drifted", f"{RUN}\n```sh\necho hi\n```\n{OUTPUT}\n```\nhello\n```\n", False,
     "where the page shows"),
    ("standard error after standard output",
     f"{RUN}\n```sh\necho err >&2; echo out\n```\n{OUTPUT}\n```\nout\nerr\n```\n", True, ""),
    ("a failing block", f"{RUN}\n```sh\nfalse\necho after\n```\n", False, "exited 1"),
    ("transcript as shown", f"{RUN}\n```sh\n$ echo a\na\n$ echo b\nb\n```\n", True, ""),
    ("transcript drifted", f"{RUN}\n```sh\n$ echo a\nb\n```\n", False, "where the page shows"),
    ("transcript status unsaid", f"{RUN}\n```sh\n$ sh -c 'exit 1'\n```\n", False, "exited 1"),
    ("transcript status said", f"{RUN}\n```sh\n$ sh -c 'exit 1'   # exit status 1\n```\n", True, ""),
    ("blocks share a folder",
     f"{RUN}\n```sh\necho kept > made.txt\n```\n{RUN}\n```sh\n$ cat made.txt\nkept\n```\n", True, ""),
    ("output after a skipped block",
     "<!-- example: skip (slow) -->\n```sh\necho hi\n```\n<!-- output -->\n```\nhi\n```\n", False,
     "after a run block"),
    ("Python output", f"{RUN}\n```python\nprint(6 * 7)\n```\n{OUTPUT}\n```\n42\n```\n", True, ""),
    ("unmarked block in a list item", "- a step:\n\n  ```sh\n  echo hi\n  ```\n", False,
     "marked neither"),
    ("marked block in a list item", f"- a step:\n\n  {RUN}\n  ```sh\n  $ echo hi\n  hi\n  ```\n",
     True, ""),
    ("JavaScript cannot be run", f"{RUN}\n```js\nconsole.log(1)\n```\n", False, "runs only"),
]


class CheckerTest(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as folder:
            build = os.path.join(folder, "build")
            os.makedirs(os.path.join(build, "bin"))
            for name, text, passes, said in CASES:
                with self.subTest(name):
                    page = os.path.join(folder, "page.md")
                    with open(page, "w", encoding="utf-8") as f:
                        f.write(text)
                    done = subprocess.run([sys.executable, CHECKER, "--build", build, page],
                                          capture_output=True, text=True)
                    self.assertEqual(done.returncode == 0, passes, done.stdout + done.stderr)
                    self.assertIn(said, done.stderr)


if __name__ == "__main__":
    unittest.main()

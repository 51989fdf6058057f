#!/usr/bin/env python3
"""The interactive prompt driven through a pseudo-terminal, as a person
types: the greeting, Ctrl-C at the prompt (drops the line and an open
block), Ctrl-C during a long computation inside a plug-in and in a
language loop, Ctrl-D inside an open block, and where errors inside
functions are reported.  Usage: repl_prompt_test.py PATH/TO/vembra"""

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

VEMBRA = os.path.abspath(sys.argv[1])
HOME = tempfile.mkdtemp(prefix="vembra-repl-")
failures = []


class Session:
    """vembra on a pseudo-terminal; everything it writes is kept."""

    def __init__(self):
        env = dict(os.environ, HOME=HOME, TERM="dumb")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(VEMBRA, [VEMBRA], env)
        self.out = ""
        self.seen = 0  # the output up to here has been matched

    def read_until(self, text, timeout=20.0):
        """Reads until `text` appears after the last match; False on timeout."""
        deadline = time.monotonic() + timeout
        while self.out.find(text, self.seen) < 0:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    data = os.read(self.fd, 4096)
                except OSError:
                    return False
                if not data:
                    return False
                self.out += data.decode(errors="replace")
        self.seen = self.out.find(text, self.seen) + len(text)
        return True

    def type(self, keys):
        os.write(self.fd, keys.encode())

    def finish(self, timeout=20.0):
        """Reads to the end; returns the exit status."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], 0.2)
            if ready:
                try:
                    data = os.read(self.fd, 4096)
                except OSError:
                    break
                if not data:
                    break
                self.out += data.decode(errors="replace")
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)


def check(name, ok, session=None):
    if not ok:
        failures.append(name)
        print("FAILED:", name)
        if session is not None:
            print("  output so far:", repr(session.out[-600:]))


CTRL_C, CTRL_D = "\x03", "\x04"

# The greeting, then Ctrl-C after typed text: the text is dropped.
s = Session()
check("greeting names help()", s.read_until("help()") and s.read_until("--> "), s)
s.type("abc")
s.read_until("abc")
s.type(CTRL_C)
check("Ctrl-C gives a new main prompt", s.read_until("--> "), s)
s.type("x = 40 + 2\n")
check("the next line runs alone", s.read_until("42"), s)
check("the dropped text is not run", "abcx" not in s.out and "error" not in s.out, s)

# Ctrl-C inside an open block leaves it: the main prompt comes back.
s.type("for k = 1:3\n")
check("an open block asks for more", s.read_until("  > "), s)
s.type(CTRL_C)
check("Ctrl-C in a block gives the main prompt", s.read_until("--> "), s)
s.type("y = 7\n")
check("the block was dropped", s.read_until("y  =") and "error" not in s.out, s)

# Ctrl-C during a long computation inside a plug-in, then in a loop.
# The statement shows it has started (6 * 7000) before Ctrl-C is typed.
s.type("A = mp([0 1; 2 3]); disp(6 * 7000); B = A ^ 1e9;\n")
s.read_until("42000")
time.sleep(0.2)
s.type(CTRL_C)
check("a max-plus power is interrupted", s.read_until("error 999: interrupted"), s)
check("the prompt comes back after it", s.read_until("--> "), s)
s.type("n = 100000; ij = [1:n; 2:n, 1]; disp(6 * 9000); r = karp_big(ij, ones(n, 1), n, 1);\n")
s.read_until("54000")
time.sleep(0.2)
s.type(CTRL_C)
check("karp_big is interrupted", s.read_until("error 999: interrupted"), s)
s.type("disp(6 * 8000); for k = 1:1e10, end\n")
s.read_until("48000")
time.sleep(0.2)
s.type(CTRL_C)
check("a loop is interrupted", s.read_until("error 999: interrupted"), s)
s.type("z = 5 * 5\n")
check("the session goes on", s.read_until("25"), s)

# An error inside a function names the function.
s.type("function y = twice(x)\n  y = x * 2;\n  y = nothere;\nend\n")
s.read_until("--> ")
s.type("twice(1)\n")
check("errors in a function say where", s.read_until("(in twice, at line 3 of the prompt)"), s)
s.type("quit(3)\n")
check("quit(n) gives the status", s.finish() == 3, s)

# Ctrl-D inside an open block: reported, and the session fails.
s = Session()
s.read_until("--> ")
s.type("for k = 1:2\n")
s.read_until("  > ")
s.type(CTRL_D)
status = s.finish()
check("Ctrl-D in a block reports it", "'end' expected" in s.out, s)
check("Ctrl-D in a block fails the session", status == 1, s)
# Ctrl-D at the main prompt ends the session normally.
s = Session()
s.read_until("--> ")
s.type(CTRL_D)
check("Ctrl-D at the prompt ends with 0", s.finish() == 0, s)

# Without a terminal: no greeting; an unfinished block fails too.
plain = subprocess.run([VEMBRA], input="1 + 1\n", capture_output=True, text=True,
                       env=dict(os.environ, HOME=HOME))
check("no greeting without a terminal", "help()" not in plain.stdout and plain.returncode == 0)
plain = subprocess.run([VEMBRA], input="if 1\n", capture_output=True, text=True,
                       env=dict(os.environ, HOME=HOME))
check("an unfinished block read from a pipe fails", plain.returncode == 1)
# In a file, the site names the file, the line and the function.
with tempfile.NamedTemporaryFile("w", suffix=".vem", dir=HOME, delete=False) as f:
    f.write("function y = twice(x)\n  y = x * 2;\n  y = nothere;\nend\ntwice(1)\n")
run = subprocess.run([VEMBRA, f.name], capture_output=True, text=True, env=dict(os.environ, HOME=HOME))
check("errors in a file's function say where",
      "(at %s:3 in twice)" % f.name in run.stderr and run.returncode == 1)

shutil.rmtree(HOME, ignore_errors=True)
print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)

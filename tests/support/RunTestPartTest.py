#!/usr/bin/env python3
"""Runs tests/support/run-test-part on a small program that answers -datatags as a Qt Test program does and prints
the cases it was asked to run, and checks that the shares hold every case once, that the program is listed once
for all its shares, and listed again once it is built anew."""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WRAPPER = os.path.join(HERE, "run-test-part")

# What -datatags prints: functions without rows, rows with spaces in their tags, a function of a global table.
LISTING = ("T plain\n"
           "T rows first row\n"
           "T rows second row\n"
           "T rows third\n"
           "T global __global__ one\n"
           "T global __global__ two\n"
           "T last\n")
CASES = ["plain", "rows:first row", "rows:second row", "rows:third", "global", "last"]

PROGRAM = """#!/usr/bin/env python3
import sys
listing = %r
counter = %r
if sys.argv[1:] == ["-datatags"]:
    with open(counter, "a") as out:
        out.write("listed\\n")
    sys.stdout.write(listing)
else:
    print("\\n".join(sys.argv[1:]))
"""


def write_program(folder, listing):
    program = os.path.join(folder, "program")
    with open(program, "w") as out:
        out.write(PROGRAM % (listing, os.path.join(folder, "listings")))
    os.chmod(program, 0o755)
    return program


def listings(folder):
    try:
        with open(os.path.join(folder, "listings")) as handle:
            return len(handle.readlines())
    except OSError:
        return 0


def run_share(program, k, n):
    result = subprocess.run([WRAPPER, str(k), str(n), program], capture_output=True, text=True, timeout=60)
    return result.returncode, [line for line in result.stdout.split("\n") if line]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        program = write_program(folder, LISTING)
        for n in (1, 2, 4, 6):
            seen = []
            for k in range(1, n + 1):
                code, cases = run_share(program, k, n)
                if code != 0:
                    failures.append("share %d of %d exited %d" % (k, n, code))
                seen += cases
            if sorted(seen) != sorted(CASES):
                failures.append("%d shares ran %r, not every case once" % (n, seen))
        if listings(folder) != 1:
            failures.append("listed %d times for all shares, not once" % listings(folder))

        # Built anew: listed again, and its new cases are the ones run.
        time.sleep(0.05)
        program = write_program(folder, LISTING + "T added\n")
        code, cases = run_share(program, 1, 1)
        if listings(folder) != 2 or cases != CASES + ["added"]:
            failures.append("after a new build: %d listings, cases %r" % (listings(folder), cases))

    with tempfile.TemporaryDirectory() as folder:
        program = write_program(folder, "")
        code, cases = run_share(program, 1, 2)
        if code == 0:
            failures.append("a program that lists nothing passed")
        if os.path.exists(program + ".cases"):
            failures.append("an empty listing was kept")
        code, cases = run_share(program, 1, 2)
        if listings(folder) != 2:
            failures.append("an empty listing was not made again")

    for failure in failures:
        print("FAIL " + failure)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs tests/support/run-leak-checked on small programs that print what a leak-checked test prints, and checks
which ones it runs a second time and what exit code it passes on."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WRAPPER = os.path.join(HERE, "run-leak-checked")

TRACER = ("Tracer caught signal 11: addr=0x0 pc=0x7f0000001234 sp=0x7f0000005678\n"
          "==1234==LeakSanitizer has encountered a fatal error.\n")
LEAK = "==1234==ERROR: LeakSanitizer: detected memory leaks\n\nDirect leak of 64 byte(s) in 1 object(s)\n"

# name: (what each run prints and its exit code, expected exit code, expected number of runs)
CASES = {
    "passes": ([("PASS   : T::f()\n", 0)], 0, 1),
    "tracer crash alone, then passes": ([(TRACER, 1), ("PASS   : T::f()\n", 0)], 0, 2),
    "tracer crash twice": ([(TRACER, 1), (TRACER, 1)], 1, 2),
    "leak report": ([(LEAK, 1)], 1, 1),
    "leak report and tracer crash": ([(LEAK + TRACER, 1)], 1, 1),
    "failed check and tracer crash": ([("FAIL!  : T::f() 'x' returned FALSE.\n" + TRACER, 1)], 1, 1),
    "failed count and tracer crash": (
        [("Totals: 3 passed, 1 failed, 0 skipped, 0 blacklisted, 10ms\n" + TRACER, 1)], 1, 1),
    "address report and tracer crash": ([("==1234==ERROR: AddressSanitizer: heap-use-after-free\n" + TRACER, 1)], 1, 1),
    "tracer crash without the fatal error": ([("Tracer caught signal 11\n", 1)], 1, 1),
}


def run_case(runs):
    with tempfile.TemporaryDirectory() as folder:
        program = os.path.join(folder, "program")
        counter = os.path.join(folder, "runs")
        with open(program, "w") as out:
            out.write("#!/usr/bin/env python3\nimport sys\n")
            out.write("runs = %r\n" % runs)
            out.write("counter = %r\n" % counter)
            out.write("try:\n    n = int(open(counter).read())\nexcept OSError:\n    n = 0\n")
            out.write("open(counter, 'w').write(str(n + 1))\n")
            out.write("text, code = runs[min(n, len(runs) - 1)]\nsys.stdout.write(text)\nsys.exit(code)\n")
        os.chmod(program, 0o755)
        result = subprocess.run([WRAPPER, program], capture_output=True, text=True, timeout=60)
        with open(counter) as handle:
            count = int(handle.read())
        return result.returncode, count, result.stdout


def main():
    failed = 0
    for name, (runs, code, count) in CASES.items():
        got_code, got_count, output = run_case(runs)
        if (got_code != 0) != (code != 0) or got_count != count:
            failed += 1
            print("FAIL %s: exit %d after %d runs, expected %s after %d\n%s"
                  % (name, got_code, got_count, "0" if code == 0 else "non-zero", count, output))
        else:
            print("PASS %s" % name)
    print("%d of %d cases failed" % (failed, len(CASES)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

"""The case loop the source-check tests share: each case's tree goes through the check, whose exit code and output
lines are compared with the case's."""


def run_cases(cases, run_case):
    """cases: name -> (files, expected exit code, text each output line holds); run_case(files) -> (code, output).
    Returns the test's exit code."""
    failures = 0
    for name, (files, expected_code, expected_lines) in cases.items():
        code, output = run_case(files)
        lines = output.splitlines()
        ok = code == expected_code and len(lines) == len(expected_lines) and all(
            want in line for want, line in zip(expected_lines, lines))
        print(f"{'PASS' if ok else 'FAIL'}: {name} (exit {code})")
        for line in lines:
            print(f"    {line}")
        failures += not ok
    return 1 if failures else 0

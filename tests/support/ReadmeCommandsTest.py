#!/usr/bin/env python3
"""Checks the commands the README prints against a tree configured with tests: every `--target NAME` is a target of
the tree, and every program a command runs from build/ is one the tree builds.

usage: ReadmeCommandsTest.py <README.md> <binary dir of a tests-on tree>"""

import os
import re
import subprocess
import sys


def tree_outputs(binary_dir):
    """The targets and the files the tree's Ninja file builds, relative to the tree."""
    listing = subprocess.run(["ninja", "-C", binary_dir, "-t", "targets", "all"], check=True,
                             capture_output=True, text=True).stdout
    outputs = set()
    for line in listing.splitlines():
        name = line.rsplit(":", 1)[0].strip()
        if name:
            outputs.add(name)
    return outputs


def readme_commands(readme):
    """The README's command lines: those indented as code, or in a table's backticks, that build a target."""
    commands = []
    with open(readme, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            for command in re.findall(r"`([^`]*--target[^`]*)`", line) or ([line] if line.startswith("    ") else []):
                if "--target" in command:
                    commands.append((number, command.strip()))
    return commands


def main():
    readme, binary_dir = sys.argv[1], sys.argv[2]
    outputs = tree_outputs(binary_dir)
    faults = []
    commands = readme_commands(readme)
    if not commands:
        faults.append("no command with --target found in the README")
    for number, command in commands:
        for target in re.findall(r"--target\s+([A-Za-z0-9_.+-]+)", command):
            if target not in outputs:
                faults.append(f"README line {number}: no target '{target}' in a tree configured with tests")
        for program in re.findall(r"(?:^|[\s&;|(])build/(\S+)", command):
            if program not in outputs:
                faults.append(f"README line {number}: build/{program} is not built by the tree")
    for fault in faults:
        print(fault)
    print(f"{len(commands)} commands checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Configures a small project on the real cmake/Zvt.cmake and checks which libraries zvt_add_library refuses.

Usage: LayerDependsCheckTest.py [--cmake <cmake>] [--generator <generator>] [--qt6-dir <dir>]
"""

import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(LayerDependsCheck LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core)
list(APPEND CMAKE_MODULE_PATH "{cmake_dir}")
include(Zvt)
include(${{CMAKE_SOURCE_DIR}}/${{ZVT_LAYER_CASE}}.cmake)
"""

# name: (libraries of the project, configure succeeds, text the output holds)
CASES = {
    "upward_depends": (
        "zvt_add_library(App SOURCES empty.cpp)\n"
        "zvt_add_library(Utilities SOURCES empty.cpp DEPENDS App)\n",
        False, ["Library Utilities (layer Utilities) uses App (layer App), a later layer"]),
    "upward_alias": (
        "zvt_add_library(App SOURCES empty.cpp)\n"
        "add_library(Zvt::App ALIAS App)\n"
        "zvt_add_library(Comms SOURCES empty.cpp DEPENDS Zvt::App)\n",
        False, ["Library Comms (layer Comms) uses Zvt::App (layer App)"]),
    "upward_link": (
        "zvt_add_library(Utilities SOURCES empty.cpp)\n"
        "zvt_add_library(App SOURCES empty.cpp)\n"
        "target_link_libraries(Utilities PRIVATE App)\n",
        False, ["Library Utilities (layer Utilities) uses App (layer App)"]),
    "not_in_a_layer": (
        "zvt_add_library(Weather SOURCES empty.cpp)\n",
        False, ["Library Weather is in no layer", "cmake/ZvtLayers.cmake"]),
    "downward_depends": (
        "add_library(mavlink INTERFACE)\n"
        "add_library(ZvtMAVLink::mavlink ALIAS mavlink)\n"
        "zvt_add_library(Utilities SOURCES empty.cpp DEPENDS ZvtMAVLink::mavlink)\n"
        "zvt_add_library(Vehicle SOURCES empty.cpp DEPENDS Utilities)\n"
        "zvt_add_library(FirmwarePlugin SOURCES empty.cpp DEPENDS Vehicle)\n"
        "target_link_libraries(FirmwarePlugin PRIVATE Utilities)\n"
        "zvt_add_library(App SOURCES empty.cpp DEPENDS Qt6::Core Vehicle ZvtMAVLink::mavlink)\n",
        True, []),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--generator", default="Ninja")
    parser.add_argument("--qt6-dir")
    args = parser.parse_args()

    failures = 0
    with tempfile.TemporaryDirectory() as work:
        source, build = os.path.join(work, "source"), os.path.join(work, "build")
        os.makedirs(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT.format(cmake_dir=os.path.join(ROOT, "cmake")))
        open(os.path.join(source, "empty.cpp"), "w").close()
        for name, (libraries, succeeds, expected) in CASES.items():
            with open(os.path.join(source, name + ".cmake"), "w") as f:
                f.write(libraries)
            command = [args.cmake, "-S", source, "-B", build, "-G", args.generator, f"-DZVT_LAYER_CASE={name}"]
            if args.qt6_dir:
                command.append(f"-DQt6_DIR={args.qt6_dir}")
            result = subprocess.run(command, capture_output=True, text=True)
            # CMake wraps long messages; compare with the line breaks taken out.
            output = " ".join((result.stdout + result.stderr).split())
            ok = (result.returncode == 0) == succeeds and all(text in output for text in expected)
            print(f"{'PASS' if ok else 'FAIL'}: {name} (exit {result.returncode})")
            for line in result.stderr.splitlines() if not ok or not succeeds else []:
                if line.strip():
                    print(f"    {line}")
            failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Configures a small project on the real cmake/Zvt.cmake and checks which libraries zvt_add_library refuses; then
small editions on the real cmake/MrvPlugin.cmake, checking which plug-in declarations the configuration refuses and
that the build refuses a plug-in including a header of a plug-in it does not declare.

Usage: LayerDependsCheckTest.py [--cmake <cmake>] [--generator <generator>] [--qt6-dir <dir>]
"""

import argparse
import concurrent.futures
import os
import shutil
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


PLUGIN_PROJECT = """cmake_minimum_required(VERSION 3.25)
project(PluginDeclareCheck LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_SOURCE_DIR}/cmake")
include(Zvt)
zvt_add_library(Custom SOURCES empty.cpp)
include(MrvPlugin)
add_subdirectory(custom/plugins/A)
add_subdirectory(custom/plugins/B)
mrv_finish_plugins()
"""

PLUGIN_B = {"custom/plugins/B/CMakeLists.txt": "mrv_add_plugin(B ORDER 2 SOURCES src/B.h)\n",
            "custom/plugins/B/src/B.h": ""}
INCLUDES_B = {"custom/plugins/A/src/A.cpp": '#include "B.h"\n'}

# name: (files besides the project's, configure succeeds, build succeeds, texts the output holds)
PLUGIN_CASES = {
    "include of a plug-in not declared": (
        {**PLUGIN_B, **INCLUDES_B, "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A ORDER 1 SOURCES src/A.cpp)\n"},
        True, False, ["custom/plugins/A/src/A.cpp:1: includes custom/plugins/B/src/B.h of plug-in B, which plug-in "
                      "A does not declare"]),
    "include of a plug-in declared": (
        {**PLUGIN_B, **INCLUDES_B,
         "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A ORDER 1 SOURCES src/A.cpp USES B)\n"},
        True, True, []),
    "use of no plug-in": (
        {**PLUGIN_B, **INCLUDES_B,
         "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A ORDER 1 SOURCES src/A.cpp USES B Weather)\n"},
        False, False, ["Plug-in A uses Weather, which is not another plug-in of the edition"]),
    "plug-in named after another folder": (
        {**PLUGIN_B, **INCLUDES_B,
         "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(Alpha ORDER 1 SOURCES src/A.cpp USES B)\n"},
        False, False, ["mrv_add_plugin(Alpha) is called from custom/plugins/A"]),
    "QML of a plug-in not declared": (
        {**PLUGIN_B, "custom/plugins/A/src/A.cpp": "",
         "custom/plugins/A/qml/A.qml": 'import "qrc:/Plugins/B/qml/B.js" as B\nItem {}\n',
         "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A ORDER 1 SOURCES src/A.cpp)\n"},
        True, False, ["custom/plugins/A/qml/A.qml:1: qrc:/Plugins/B/ is of plug-in B, which plug-in A does not declare"]),
    "a cycle of uses": (
        {"custom/plugins/A/src/A.cpp": "", "custom/plugins/B/src/B.h": "",
         "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A ORDER 1 SOURCES src/A.cpp USES B)\n",
         "custom/plugins/B/CMakeLists.txt": "mrv_add_plugin(B ORDER 2 SOURCES src/B.h USES A)\n"},
        False, False, ["The plug-ins' USES make a cycle: A -> B -> A"]),
    "no place in the factory's order": (
        {**PLUGIN_B, "custom/plugins/A/src/A.cpp": "",
         "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A SOURCES src/A.cpp)\n"},
        False, False, ["mrv_add_plugin(A) needs ORDER <n>"]),
    "two plug-ins in one place of the order": (
        {**PLUGIN_B, "custom/plugins/A/src/A.cpp": "",
         "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A ORDER 2 SOURCES src/A.cpp)\n"},
        False, False, ["Plug-ins A and B both declare ORDER 2"]),
}


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    # CMake wraps long messages; compare with the line breaks taken out.
    return result.returncode, " ".join((result.stdout + result.stderr).split())


def plugin_case(args, name, files, configures, builds, expected):
    """Runs one of PLUGIN_CASES in a folder of its own; returns (passed, report)."""
    with tempfile.TemporaryDirectory() as work:
        source, build = os.path.join(work, "source"), os.path.join(work, "build")
        for directory, names in (("cmake", os.listdir(os.path.join(ROOT, "cmake"))), ("tools", ["check-layers"])):
            os.makedirs(os.path.join(source, directory))
            for file in names:
                shutil.copy(os.path.join(ROOT, directory, file), os.path.join(source, directory))
        for path, text in {"CMakeLists.txt": PLUGIN_PROJECT, "empty.cpp": "", **files}.items():
            os.makedirs(os.path.dirname(os.path.join(source, path)), exist_ok=True)
            with open(os.path.join(source, path), "w") as f:
                f.write(text)
        command = [args.cmake, "-S", source, "-B", build, "-G", args.generator]
        if args.qt6_dir:
            command.append(f"-DQt6_DIR={args.qt6_dir}")
        code, output = run(command)
        configured, built = code == 0, False
        if configured:
            code, build_output = run([args.cmake, "--build", build, "--target", "mrv_plugin_includes"])
            built = code == 0
            output += " " + build_output
        ok = configured == configures and built == builds and all(text in output for text in expected)
        report = f"{'PASS' if ok else 'FAIL'}: {name} (configured {configured}, built {built})"
        return ok, report if ok else f"{report}\n    {output}"


def plugin_cases(args):
    """Runs PLUGIN_CASES, four at once (each configures a project of its own); returns the number that failed."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda case: plugin_case(args, case[0], *case[1]), PLUGIN_CASES.items()))
    for _, report in results:
        print(report)
    return sum(not ok for ok, _ in results)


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
            code, output = run(command)
            ok = (code == 0) == succeeds and all(text in output for text in expected)
            print(f"{'PASS' if ok else 'FAIL'}: {name} (exit {code})")
            if not ok or not succeeds:
                print(f"    {output}")
            failures += not ok
    failures += plugin_cases(args)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

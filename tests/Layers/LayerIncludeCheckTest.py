#!/usr/bin/env python3
"""Runs tools/check-layers on small trees holding the real layer list and checks what it refuses."""

import os
import shutil
import subprocess
import sys
import tempfile

from checkcases import run_cases

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check-layers")
LAYERS = "cmake/ZvtLayers.cmake"

# name: (files of the tree, expected exit code, text each output line holds). A LAYERS entry adds layers above
# the real ones.
CASES = {
    "upward include": (
        {"src/Utilities/Low.cpp": '#include "Low.h"\n#include "High.h"\n',
         "src/Utilities/Low.h": "",
         "src/App/High.h": ""},
        1, ["src/Utilities/Low.cpp:2: includes src/App/High.h (layer App) from layer Utilities"]),
    "same tree without the upward include": (
        {"src/Utilities/Low.cpp": '#include "Low.h"\n#include <QtCore/QObject>\n',
         "src/Utilities/Low.h": "",
         "src/App/High.h": ""},
        0, []),
    "downward include": (
        {"src/Utilities/Low.h": "",
         "src/App/High.cpp": '#include "High.h"\n#include <Low.h>\n#include "../Utilities/Low.h"\n',
         "src/App/High.h": ""},
        0, []),
    "sub-directory and path include": (
        {"src/Utilities/Geo/Geo.cpp": '#include "App/High.h"\n',
         "src/App/High.h": ""},
        1, ["src/Utilities/Geo/Geo.cpp:1: includes src/App/High.h (layer App) from layer Utilities"]),
    "longest directory wins": (
        {LAYERS: "zvt_layer(Top Nested:src/Utilities/Nested)\n",
         "src/Utilities/Nested/Nested.h": "",
         "src/Utilities/Nested/Nested.cpp": '#include "Nested.h"\n#include "Low.h"\n',
         "src/Utilities/Low.h": "",
         "src/Utilities/Low.cpp": '#include "Nested.h"\n'},
        1, ["src/Utilities/Low.cpp:1: includes src/Utilities/Nested/Nested.h (layer Top) from layer Utilities"]),
    "same name in two layers": (
        {"src/Utilities/Common.h": "",
         "src/App/Common.h": "",
         "src/Utilities/Low.cpp": '#include "Common.h"\n',
         "src/Comms/Link.cpp": '#include "Common.h"\n'},
        0, []),
    "file in no library": (
        {"src/Stray/Stray.cpp": ""},
        1, ["src/Stray/Stray.cpp: is under no library directory"]),
}


def run_case(files):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "cmake"))
        shutil.copy(os.path.join(ROOT, "cmake", "ZvtLayers.cmake"), os.path.join(root, "cmake"))
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "a" if path == LAYERS else "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


def main():
    return run_cases(CASES, run_case)


if __name__ == "__main__":
    sys.exit(main())

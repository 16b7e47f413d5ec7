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

# A plug-in of the edition that the cases' plug-in A may use.
PLUGIN_B = {"custom/plugins/B/CMakeLists.txt": "mrv_add_plugin(B SOURCES src/B.h src/Sub/Deep.h)\n",
            "custom/plugins/B/src/B.h": "",
            "custom/plugins/B/src/Sub/Deep.h": ""}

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
    "plug-in includes a plug-in it does not declare": (
        {**PLUGIN_B, "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A SOURCES src/A.cpp)\n",
         "custom/plugins/A/src/A.cpp": '#include "A.h"\n#include "B.h"\n#include <Sub/Deep.h>\n',
         "custom/plugins/A/src/A.h": ""},
        1, ["custom/plugins/A/src/A.cpp:2: includes custom/plugins/B/src/B.h of plug-in B, which plug-in A does not "
            "declare (USES B in custom/plugins/A/CMakeLists.txt)",
            "custom/plugins/A/src/A.cpp:3: includes custom/plugins/B/src/Sub/Deep.h of plug-in B"]),
    "plug-in includes a plug-in it declares": (
        {**PLUGIN_B, "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A\n    SOURCES src/A.cpp\n    USES C B\n)\n",
         "custom/plugins/A/src/A.cpp": '#include "B.h"\n#include "Sub/Deep.h"\n'},
        0, []),
    "a plug-in named in a comment or under another keyword is not declared": (
        {**PLUGIN_B,
         "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A SOURCES src/A.cpp # USES B\n    LIBS B USES C)\n",
         "custom/plugins/A/src/A.cpp": '#include "B.h"\n'},
        1, ["custom/plugins/A/src/A.cpp:1: includes custom/plugins/B/src/B.h of plug-in B"]),
    "plug-in includes the edition's own files and the core": (
        {**PLUGIN_B, "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A SOURCES src/A.cpp)\n",
         "custom/plugins/A/src/A.cpp": '#include "PluginsBase.h"\n#include "Low.h"\n',
         "custom/src/PluginsBase.h": "",
         "custom/src/PluginsFactory.cpp": '#include "B.h"\n',
         "src/Utilities/Low.h": ""},
        0, []),
    "plug-in's QML names another plug-in's resources or imports its QML without declaring it": (
        {**PLUGIN_B, "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A ORDER 1 SOURCES src/A.cpp QML qml/A.qml)\n",
         "custom/plugins/A/src/A.cpp": 'const char *p = "qrc:/Plugins/B/img/b.png";\n',
         "custom/plugins/A/qml/A.qml": 'import "qrc:/Plugins/B/qml/B.js" as B\nimport "../../B/qml/C.js" as C\n'
                                       'Image { source: "qrc:/Plugins/A/a.png" }\n',
         "custom/plugins/A/qml/Own.js": 'var x = ":/Plugins/B/x.json"\n'},
        1, ["custom/plugins/A/qml/A.qml:1: qrc:/Plugins/B/ is of plug-in B, which plug-in A does not declare "
            "(USES B in custom/plugins/A/CMakeLists.txt)",
            'custom/plugins/A/qml/A.qml:2: import "../../B/qml/C.js" is of plug-in B',
            "custom/plugins/A/qml/Own.js:1: :/Plugins/B/ is of plug-in B",
            "custom/plugins/A/src/A.cpp:1: qrc:/Plugins/B/ is of plug-in B"]),
    "plug-in's QML uses a plug-in it declares": (
        {**PLUGIN_B, "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A ORDER 1 SOURCES src/A.cpp USES B)\n",
         "custom/plugins/A/src/A.cpp": "",
         "custom/plugins/A/qml/A.qml": 'import "qrc:/Plugins/B/qml/B.js" as B\nimport "../../B/qml/C.js" as C\n'},
        0, []),
    "a cycle of uses": (
        {"custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(A ORDER 1 SOURCES src/A.cpp USES B)\n",
         "custom/plugins/A/src/A.cpp": "",
         "custom/plugins/B/CMakeLists.txt": "mrv_add_plugin(B ORDER 2 SOURCES src/B.cpp USES C)\n",
         "custom/plugins/B/src/B.cpp": "",
         "custom/plugins/C/CMakeLists.txt": "mrv_add_plugin(C ORDER 3 SINGLETON SOURCES src/C.cpp USES A)\n",
         "custom/plugins/C/src/C.cpp": ""},
        1, ["custom/plugins: the plug-ins' USES make a cycle: A -> B -> C -> A"]),
    "plug-in folder without its declaration": (
        {**PLUGIN_B, "custom/plugins/A/CMakeLists.txt": "mrv_add_plugin(B SOURCES src/A.cpp)\n",
         "custom/plugins/A/src/A.cpp": "", "custom/plugins/A/src/A.h": ""},
        1, ["custom/plugins/A: declares no plug-in (mrv_add_plugin(A ...) in its CMakeLists.txt)"]),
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

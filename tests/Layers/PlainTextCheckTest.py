#!/usr/bin/env python3
"""Runs tools/check-plaintext on small QML trees and checks what it refuses."""

import os
import subprocess
import sys
import tempfile

from checkcases import run_cases

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check-plaintext")


def page(body):
    return "import QtQuick\nimport QtQuick.Controls\n\nItem {\n" + body + "\n}\n"


# name: (files of the tree, expected exit code, text each output line holds).
CASES = {
    "bound label without a format": (
        {"qml/Page.qml": page("    Label {\n        text: vehicle.statusText\n    }")},
        1, ["qml/Page.qml:6: Label text: vehicle.statusText: without textFormat"]),
    "bound label, plain": (
        {"qml/Page.qml": page("    Label {\n        textFormat: Text.PlainText\n        text: vehicle.statusText\n    }")},
        0, []),
    "one-line items, strings with braces and comments": (
        {"custom/Page.qml": page('    // Label { text: a }\n'
                                 '    Text { text: "{" + fact.valueString + "}"; textFormat: Text.PlainText }\n'
                                 '    Label { text: qsTr("Fixed {text}") /* Label { text: b } */ }\n'
                                 '    Label { color: "red"; text: modelData }')},
        1, ["custom/Page.qml:8: Label text: modelData: without textFormat"]),
    "explicit auto text": (
        {"qml/Page.qml": page("    TextArea { textFormat: Text.AutoText; text: log.contents }")},
        1, ["qml/Page.qml:5: TextArea text: log.contents: without textFormat"]),
    "rich text the station composes": (
        {"qml/Page.qml": page('    Label { textFormat: Text.StyledText; text: "<b>" + escaped + "</b>" }')},
        0, []),
    "an inline component's format": (
        {"qml/Page.qml": page("    component Plain: Label { textFormat: Text.PlainText }\n"
                              "    component Styled: Label { color: \"red\" }\n"
                              "    Plain { text: fact.name }\n"
                              "    Styled { text: fact.name }")},
        1, ["qml/Page.qml:8: Styled text: fact.name: without textFormat"]),
    "a file whose root is a label": (
        {"qml/Tip.qml": "import QtQuick.Controls\nLabel {\n    color: \"red\"\n}\n",
         "qml/Page.qml": page("    Tip { text: camera.modelName }")},
        1, ["qml/Page.qml:5: Tip text: camera.modelName: without textFormat"]),
    "tool tips": (
        {"qml/Page.qml": page("    Button {\n"
                              "        ToolTip.text: object.description\n"
                              "        ToolTip { text: object.description }\n"
                              "        ToolTip { id: tip; text: object.description\n"
                              "            contentItem: Label { text: tip.text; textFormat: Text.PlainText } }\n"
                              "        ToolTip { text: qsTr(\"Fixed\") }\n"
                              "    }\n"
                              "    Button { ToolTip.text: qsTr(\"Set %1\").arg(count) }")},
        1, ["qml/Page.qml:6: Button ToolTip.text: object.description: outside text in an attached tool tip",
            "qml/Page.qml:7: ToolTip text: object.description: drawn by the default content item"]),
    "dialog titles": (
        {"qml/Page.qml": page("    Dialog { title: fact ? fact.name : \"\" }\n"
                              "    Dialog { title: fact.name\n"
                              "        header: Label { text: \"x\" } }\n"
                              "    Dialog { title: qsTr(\"Close %1\").arg(Qt.application.name) }\n"
                              "    FolderDialog { // check-plaintext: drawn by Qt\n"
                              "        title: item.fileName }")},
        1, ["qml/Page.qml:5: Dialog title: fact ? fact.name : \"\": outside text in a dialog title"]),
    "controls showing outside values": (
        {"qml/Page.qml": page("    ComboBox { model: fact.enumStrings }\n"
                              "    Repeater { model: actions; Button { text: object.label } }\n"
                              "    CheckBox { text: fact.name }\n"
                              "    GroupBox { title: camera.modelName }\n"
                              "    Button { text: qsTr(\"Set %1\").arg(count) }\n"
                              "    ComboBox { model: root.speeds }\n"
                              "    MenuItem { text: modelData.text }\n"
                              "    Repeater { model: fact.bitmaskStrings; delegate: CheckBox { text: modelData } }\n"
                              "    Repeater { model: [qsTr(\"Roll\")]; CheckBox { text: modelData } }")},
        1, ["qml/Page.qml:5: ComboBox model: fact.enumStrings: outside text drawn by the default content item",
            "qml/Page.qml:6: Button text: object.label: outside text drawn by the default content item",
            "qml/Page.qml:7: CheckBox text: fact.name: outside text drawn by the default content item",
            "qml/Page.qml:8: GroupBox title: camera.modelName: outside text drawn by the default content item",
            "qml/Page.qml:12: CheckBox text: modelData: outside text drawn by the default content item"]),
    "controls with plain content items": (
        {"qml/Controls/PlainComboBox.qml": "import QtQuick.Controls\nComboBox {\n    delegate: ItemDelegate { }\n}\n",
         "qml/Page.qml": page("    component PlainTab: TabButton { contentItem: Text { textFormat: Text.PlainText } }\n"
                              "    component Tab: TabButton { font.bold: true }\n"
                              "    PlainComboBox { model: fact.enumStrings }\n"
                              "    ComboBox { model: joystickNames; contentItem: Text { } }\n"
                              "    Button { text: object.label; contentItem: Text { textFormat: Text.PlainText } }\n"
                              "    PlainTab { text: object.label }\n"
                              "    Tab { text: object.label }")},
        1, ["qml/Page.qml:8: ComboBox model: joystickNames: outside text drawn by the default content item",
            "qml/Page.qml:11: Tab text: object.label: outside text drawn by the default content item"]),
    "only the station's QML": (
        {"tests/Page.qml": page("    Label { text: vehicle.statusText }")},
        0, []),
}


def run_case(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return result.returncode, result.stdout


def main():
    return run_cases(CASES, run_case)


if __name__ == "__main__":
    sys.exit(main())

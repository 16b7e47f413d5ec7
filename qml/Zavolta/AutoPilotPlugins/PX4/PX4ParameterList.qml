import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"

// A titled list of vehicle parameters, each with its label and editor; parameters the vehicle lacks are left out.
ColumnLayout {
    id: root
    property var controller: null
    property string title: ""
    /// [{ name: "PARAM", label: "Text" }, ...]
    property var parameters: []

    spacing: ScreenTools.defaultFontPixelHeight / 4

    Label { textFormat: Text.PlainText; text: root.title; font.bold: true; visible: root.title !== "" }
    Repeater {
        model: root.parameters
        RowLayout {
            readonly property var fact: root.controller && root.controller.parameterExists(-1, modelData.name)
                                        ? root.controller.getParameterFact(-1, modelData.name, false) : null
            visible: fact !== null
            Label { textFormat: Text.PlainText; text: modelData.label; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 34 }
            FactEditor { fact: parent.fact }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0

import "APMSubFrameComponent.js" as SubFrames

// The Sub frame summary: the chosen frame.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2

    FactPanelController { id: controller }

    readonly property var frameFact: controller.parameterExists(-1, "FRAME_CONFIG")
                                     ? controller.getParameterFact(-1, "FRAME_CONFIG", false) : null
    function frameName() {
        for (var i = 0; i < SubFrames.frames.length; i++) {
            if (frameFact && SubFrames.frames[i].value === frameFact.rawValue) {
                return SubFrames.frames[i].name
            }
        }
        return qsTr("Unknown")
    }

    Label { text: qsTr("Frame:") }
    Label { textFormat: Text.PlainText; text: root.frameName() }
}

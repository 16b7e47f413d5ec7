import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0

// The ArduPilot radio summary: the channels of roll, pitch, yaw and throttle.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2

    FactPanelController { id: controller }

    Repeater {
        model: [[qsTr("Roll:"), "RCMAP_ROLL"], [qsTr("Pitch:"), "RCMAP_PITCH"], [qsTr("Yaw:"), "RCMAP_YAW"],
                [qsTr("Throttle:"), "RCMAP_THROTTLE"]]
        delegate: Label {
            textFormat: Text.PlainText
            readonly property var mapFact: controller.parameterExists(-1, modelData[1])
                                           ? controller.getParameterFact(-1, modelData[1], false) : null
            text: modelData[0] + " " + (mapFact ? (mapFact.rawValue > 0 ? qsTr("Channel %1").arg(mapFact.rawValue)
                                                                         : qsTr("Setup required")) : "")
            Layout.columnSpan: 2
        }
    }
}

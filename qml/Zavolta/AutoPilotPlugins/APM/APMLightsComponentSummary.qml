import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0

import "APMLightsComponent.js" as Lights

// The Sub lights summary: the output channel of each light function.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2

    FactPanelController { id: controller }

    function output(lightFunction) {
        var functions = {}
        for (var n = 5; n <= 16; n++) {
            functions[n] = controller.parameterExists(-1, "SERVO" + n + "_FUNCTION")
                           ? controller.getParameterFact(-1, "SERVO" + n + "_FUNCTION", false).rawValue : -1
        }
        var channel = Lights.currentOutput(functions, lightFunction)
        return channel === 0 ? qsTr("Disabled") : qsTr("Channel %1").arg(channel)
    }

    Label { text: qsTr("Lights 1:") }
    Label { textFormat: Text.PlainText; text: root.output(59) }
    Label { text: qsTr("Lights 2:") }
    Label { textFormat: Text.PlainText; text: root.output(60) }
}

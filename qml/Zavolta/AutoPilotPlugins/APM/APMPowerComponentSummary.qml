import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0

// The ArduPilot power summary: the battery monitor and capacity.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2

    FactPanelController { id: controller }

    function text(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false).enumOrValueString : ""
    }

    Label { text: qsTr("Battery monitor:") }
    Label { textFormat: Text.PlainText; text: root.text("BATT_MONITOR") }
    Label { text: qsTr("Battery capacity:") }
    Label { textFormat: Text.PlainText; text: root.text("BATT_CAPACITY") }
}

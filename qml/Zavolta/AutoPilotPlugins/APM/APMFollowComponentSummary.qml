import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0

// The follow summary: whether following is on and the station it follows.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2

    FactPanelController { id: controller }

    function text(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false).enumOrValueString : ""
    }

    Label { text: qsTr("Follow Enabled:") }
    Label { textFormat: Text.PlainText; text: root.text("FOLL_ENABLE") }
    Label { text: qsTr("Follow System ID:") }
    Label { textFormat: Text.PlainText; text: root.text("FOLL_SYSID") }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

// The PX4 flight-mode summary: the mode switch and the six configured modes.
GridLayout {
    id: root
    objectName: "flightModesSummary"
    property var vehicleComponent: null
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth * 2

    FactPanelController { id: controller }

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name) : null
    }

    Label { text: qsTr("Mode switch:") }
    Label {
        textFormat: Text.PlainText
        readonly property var modeFact: root.fact("RC_MAP_FLTMODE")
        text: !modeFact ? qsTr("n/a") : (modeFact.rawValue === 0 ? qsTr("Setup required") : modeFact.enumOrValueString)
    }
    Repeater {
        model: 6
        Label { textFormat: Text.PlainText; Layout.row: index + 1; Layout.column: 0; text: qsTr("Flight Mode %1:").arg(index + 1) }
    }
    Repeater {
        model: 6
        Label {
            textFormat: Text.PlainText
            Layout.row: index + 1
            Layout.column: 1
            readonly property var modeFact: root.fact("COM_FLTMODE" + (index + 1))
            text: modeFact ? modeFact.enumOrValueString : qsTr("n/a")
        }
    }
}

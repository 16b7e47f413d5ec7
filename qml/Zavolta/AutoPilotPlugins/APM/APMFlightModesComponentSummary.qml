import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0

// The ArduPilot flight modes summary: the mode of each switch position.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2

    FactPanelController { id: controller }
    readonly property string prefix: controller.parameterExists(-1, "MODE1") ? "MODE" : "FLTMODE"

    Repeater {
        model: 6
        delegate: Label {
            readonly property var modeFact: controller.parameterExists(-1, root.prefix + (index + 1))
                                            ? controller.getParameterFact(-1, root.prefix + (index + 1), false) : null
            text: qsTr("Flight Mode %1: %2").arg(index + 1).arg(modeFact ? modeFact.enumOrValueString : "")
            Layout.columnSpan: 2
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.FactSystem 1.0

// The ArduPilot flight modes summary: the mode of each switch position, by the name the firmware gives it.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2

    FactPanelController { id: controller }
    readonly property string prefix: controller.parameterExists(-1, "MODE1") ? "MODE" : "FLTMODE"
    readonly property bool allModes: {
        for (var n = 1; n <= 6; n++) {
            if (!controller.parameterExists(-1, prefix + n)) {
                return false
            }
        }
        return true
    }
    // The mode controller reports missing mode parameters to the user: made only when all six are there.
    Component { id: modesComponent; APMFlightModesComponentController { } }
    readonly property var modes: allModes ? modesComponent.createObject(root) : null

    /// The mode's name: the parameter's own name for the value, else the firmware's, else the number.
    function modeText(fact) {
        if (!fact) {
            return ""
        }
        if (fact.enumStringValue !== "") {
            return fact.enumStringValue
        }
        var name = modes ? modes.flightModeName(Math.round(Number(fact.rawValue))) : ""
        return name !== "" ? name : fact.valueString
    }

    Repeater {
        model: 6
        delegate: Label {
            objectName: "flightModeSummary" + (index + 1)
            readonly property string paramName: root.prefix + (index + 1)
            readonly property var modeFact: controller.parameterExists(-1, paramName)
                                            ? controller.getParameterFact(-1, paramName, false) : null
            text: qsTr("Flight Mode %1: %2").arg(index + 1).arg(root.modeText(modeFact))
            textFormat: Text.PlainText
            Layout.columnSpan: 2
        }
    }
}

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

    APMFlightModesComponentController { id: controller }

    /// The mode's name: the parameter's own name for the value, else the firmware's, else the number.
    function modeText(fact) {
        if (!fact) {
            return ""
        }
        if (fact.enumStringValue !== "") {
            return fact.enumStringValue
        }
        var name = controller.flightModeName(Math.round(Number(fact.rawValue)))
        return name !== "" ? name : fact.valueString
    }

    Repeater {
        model: 6
        delegate: Label {
            objectName: "flightModeSummary" + (index + 1)
            readonly property string paramName: controller.modeParamPrefix + (index + 1)
            readonly property var modeFact: controller.parameterExists(-1, paramName)
                                            ? controller.getParameterFact(-1, paramName, false) : null
            text: qsTr("Flight Mode %1: %2").arg(index + 1).arg(root.modeText(modeFact))
            textFormat: Text.PlainText
            Layout.columnSpan: 2
        }
    }
}

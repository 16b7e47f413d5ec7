import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

// The PX4 power summary: the first battery's source, voltages and cells.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth * 2

    FactPanelController { id: controller }

    function value(name) {
        var fact = controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name) : null
        if (!fact) {
            return qsTr("n/a")
        }
        return fact.units !== "" ? fact.enumOrValueString + " " + fact.units : fact.enumOrValueString
    }

    Label { text: qsTr("Battery Source:") }
    Label { textFormat: Text.PlainText; text: root.value("BAT1_SOURCE") }
    Label { text: qsTr("Battery Full:") }
    Label { textFormat: Text.PlainText; text: root.value("BAT1_V_CHARGED") }
    Label { text: qsTr("Battery Empty:") }
    Label { textFormat: Text.PlainText; text: root.value("BAT1_V_EMPTY") }
    Label { text: qsTr("Number of Cells:") }
    Label { textFormat: Text.PlainText; text: root.value("BAT1_N_CELLS") }
}

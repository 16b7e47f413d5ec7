import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

// The PX4 safety summary: the failsafe actions, the RC loss timeout and the return altitudes and land delay.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth * 2

    FactPanelController { id: controller }

    function value(name) {
        var fact = controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
        if (!fact) {
            return qsTr("n/a")
        }
        return fact.units !== "" ? fact.enumOrValueString + " " + fact.units : fact.enumOrValueString
    }

    Label { text: qsTr("Low Battery Failsafe:") }
    Label { textFormat: Text.PlainText; text: root.value("COM_LOW_BAT_ACT") }
    Label { text: qsTr("RC Loss Failsafe:") }
    Label { textFormat: Text.PlainText; text: root.value("NAV_RCL_ACT") }
    Label { text: qsTr("RC Loss Timeout:") }
    Label { textFormat: Text.PlainText; text: root.value("COM_RC_LOSS_T") }
    Label { text: qsTr("Data Link Loss Failsafe:") }
    Label { textFormat: Text.PlainText; text: root.value("NAV_DLL_ACT") }
    Label { text: qsTr("RTL Climb To:") }
    Label { textFormat: Text.PlainText; text: root.value("RTL_RETURN_ALT") }
    Label { text: qsTr("RTL, Then:") }
    Label { textFormat: Text.PlainText; text: root.value("RTL_DESCEND_ALT") }
    Label { text: qsTr("Land Delay:") }
    Label { textFormat: Text.PlainText; text: root.value("RTL_LAND_DELAY") }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The ArduPilot safety summary: the failsafe actions, the fence, the return altitude and the arming checks,
// as far as the vehicle has the parameters.
GridLayout {
    id: root
    objectName: "apmSafetySummary"
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    property var vehicleComponent: null

    FactPanelController { id: controller }
    ZvtPalette { id: zvtPal }

    /// The first of these parameters the vehicle has, or null.
    function fact(names) {
        for (var i = 0; i < names.length; i++) {
            if (controller.parameterExists(-1, names[i])) {
                return controller.getParameterFact(-1, names[i], false)
            }
        }
        return null
    }
    function factText(fact) {
        return fact.enumStringValue !== "" ? fact.enumStringValue : fact.valueString + (fact.units !== "" ? " " + fact.units : "")
    }

    readonly property var rows: [
        { label: qsTr("Throttle failsafe:"), fact: fact(["FS_THR_ENABLE", "THR_FAILSAFE"]) },
        { label: qsTr("Ground Station failsafe:"), fact: fact(["FS_GCS_ENABLE", "FS_GCS_ENABL"]) },
        { label: qsTr("Battery low action:"), fact: fact(["BATT_FS_LOW_ACT"]) },
        { label: qsTr("Battery critical action:"), fact: fact(["BATT_FS_CRT_ACT"]) },
        { label: qsTr("GeoFence:"), fact: fact(["FENCE_ENABLE"]) },
        { label: qsTr("RTL altitude:"), fact: fact(["RTL_ALT_M", "RTL_ALT", "ALT_HOLD_RTL", "RTL_ALTITUDE"]) },
        { label: qsTr("Arming checks:"), fact: fact(["ARMING_SKIPCHK", "ARMING_CHECK"]) }
    ]

    Repeater {
        model: root.rows
        delegate: Label {
            textFormat: Text.PlainText
            required property var modelData
            required property int index
            Layout.row: index
            Layout.column: 0
            visible: modelData.fact !== null
            text: modelData.label
            color: zvtPal.text
        }
    }
    Repeater {
        model: root.rows
        delegate: Label {
            required property var modelData
            required property int index
            objectName: "apmSafetySummaryValue" + index
            Layout.row: index
            Layout.column: 1
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            visible: modelData.fact !== null
            text: modelData.fact ? root.factText(modelData.fact) : ""
            textFormat: Text.PlainText
            color: zvtPal.text
        }
    }
    Label {
        objectName: "apmSafetySummaryEmpty"
        visible: root.rows.every(function (row) { return row.fact === null })
        Layout.columnSpan: 2
        text: qsTr("The vehicle reports no safety parameters.")
        color: zvtPal.text
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.FactSystem 1.0
import Custom.Widgets 1.0
import Morvane.Plugins.QmlModes 1.0
import "qrc:/qml/Zavolta/Controls"

// The fail-safe check: the vehicle's fail-safe settings (ArduPilot or PX4), each control writing its parameter of
// the default component; a missing optional parameter hides its control. Closing the page passes the check.
MrvPopupDialog {
    id: page
    objectName: "safeProtection"
    title: action.name

    readonly property bool apm: vehicle !== null && vehicle.apmFirmware
    readonly property bool roverFirmware: fact("MODE1") !== null
    readonly property bool planeOrVtol: vehicle !== null && (vehicle.fixedWing || vehicle.vtol)
    readonly property bool multiRotor: vehicle !== null && vehicle.multiRotor

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }
    function number(name, missing) {
        var f = fact(name)
        return f ? Number(f.rawValue) : missing
    }
    function write(name, value) {
        var f = fact(name)
        if (f) {
            f.rawValue = value
        }
    }
    /// Sets or clears one fence kind (FENCE_TYPE bit value) with the fence switch following the kinds.
    function setFenceKind(value, on) {
        var enabled = number("FENCE_ENABLE", 0) === 1
        var kinds = number("FENCE_TYPE", 0)
        if (on) {
            if (!enabled) {
                write("FENCE_ENABLE", 1)
                write("FENCE_TYPE", value)
            } else {
                write("FENCE_TYPE", kinds | value)
            }
            return
        }
        var rest = kinds & ~value
        if (rest === 0) {
            write("FENCE_ENABLE", 0)
            write("FENCE_TYPE", 0)
        } else {
            write("FENCE_TYPE", rest)
        }
    }

    onClosed: passed()

    PrecheckSafeAction { id: action; vehicle: page.vehicle }
    FactPanelController { id: controller }

    component ParamField: RowLayout {
        property string param
        property string label: param
        readonly property var fact: page.fact(param)
        visible: fact !== null
        Label { textFormat: Text.PlainText; text: parent.label; Layout.preferredWidth: 200 }
        TextField {
            objectName: "safeField_" + parent.param
            text: parent.fact ? parent.fact.valueString : ""
            onEditingFinished: if (parent.fact) parent.fact.value = text
        }
    }
    component ParamChoice: RowLayout {
        property string param
        property string label: param
        readonly property var fact: page.fact(param)
        visible: fact !== null
        Label { textFormat: Text.PlainText; text: parent.label; Layout.preferredWidth: 200 }
        PlainComboBox {
            objectName: "safeChoice_" + parent.param
            Layout.preferredWidth: 220
            model: parent.fact ? parent.fact.enumStrings : []
            currentIndex: parent.fact ? parent.fact.enumIndex : -1
            onActivated: function(index) { parent.fact.enumIndex = index }
        }
    }
    component BatteryBlock: ColumnLayout {
        property string prefix
        property string monitor
        visible: page.number(monitor, 0) !== 0
        ParamChoice { param: prefix + "FS_LOW_ACT" }
        ParamChoice { param: prefix + "FS_CRT_ACT" }
        ParamField { param: prefix + "LOW_VOLT" }
        ParamField { param: prefix + "CRT_VOLT" }
        ParamField { param: prefix + "LOW_MAH" }
        ParamField { param: prefix + "CRT_MAH" }
        RowLayout {
            visible: page.fact(prefix + "CAPACITY") === null
            Label { text: qsTr("Restart vehicle required") }
            Button { text: qsTr("Restart Vehicle"); onClicked: page.vehicle.rebootVehicle() }
        }
    }

    Label {
        Layout.maximumWidth: 480
        wrapMode: Text.WordWrap
        text: qsTr("Configure fail-safe protection, also set it in the \u201cSafety\u201d option under \u201cVehicle Settings.\u201d")
    }
    ScrollView {
        Layout.preferredWidth: 500
        Layout.preferredHeight: 420
        clip: true
        ColumnLayout {
            // ---- ArduPilot
            ColumnLayout {
                visible: page.apm
                BatteryBlock { prefix: "BATT_"; monitor: "BATT_MONITOR" }
                BatteryBlock { prefix: "BATT2_"; monitor: "BATT2_MONITOR" }
                ColumnLayout {
                    visible: page.planeOrVtol
                    CheckBox {
                        objectName: "planeThrottleFailsafe"
                        text: qsTr("Throttle failsafe")
                        visible: page.fact("THR_FAILSAFE") !== null
                        checked: page.number("THR_FAILSAFE", 0) !== 0
                        onClicked: page.write("THR_FAILSAFE", checked ? 1 : 0)
                    }
                    ParamField { param: "THR_FS_VALUE" }
                    CheckBox {
                        objectName: "planeGcsFailsafe"
                        text: qsTr("GCS failsafe")
                        visible: page.fact("FS_GCS_ENABL") !== null
                        checked: page.number("FS_GCS_ENABL", 0) !== 0
                        onClicked: page.write("FS_GCS_ENABL", checked ? 1 : 0)
                    }
                    RadioButton {
                        text: qsTr("RTL at current altitude")
                        visible: page.fact("ALT_HOLD_RTL") !== null
                        checked: page.number("ALT_HOLD_RTL", 0) < 0
                        onClicked: page.write("ALT_HOLD_RTL", -1)
                    }
                    RadioButton {
                        text: qsTr("Return to Home at Specified Altitude:")
                        visible: page.fact("ALT_HOLD_RTL") !== null
                        checked: page.number("ALT_HOLD_RTL", 0) >= 0
                        onClicked: page.write("ALT_HOLD_RTL", 10000)
                    }
                }
                ColumnLayout {
                    visible: page.roverFirmware
                    ParamChoice { param: "FS_GCS_ENABLE" }
                    ParamChoice { param: "FS_THR_ENABLE" }
                    ParamField { param: "FS_THR_VALUE" }
                    ParamChoice { param: "FS_ACTION" }
                    ParamChoice { param: "FS_CRASH_CHECK" }
                }
                ColumnLayout {
                    visible: page.multiRotor && !page.roverFirmware
                    ParamChoice { param: "FS_GCS_ENABLE" }
                    ComboBox {
                        objectName: "copterThrottleFailsafe"
                        visible: page.fact("FS_THR_ENABLE") !== null
                        Layout.preferredWidth: 300
                        model: [qsTr("Disabled"), qsTr("Always RTL"), qsTr("Continue with Mission in Auto Mode"), qsTr("Always Land")]
                        currentIndex: Math.min(Math.max(page.number("FS_THR_ENABLE", 0), 0), 3)
                        onActivated: function(index) { page.write("FS_THR_ENABLE", index) }
                    }
                    ParamField { param: "FS_THR_VALUE" }
                    CheckBox {
                        objectName: "circularFence"
                        text: qsTr("Circular Geofence Enabled")
                        visible: page.fact("FENCE_TYPE") !== null
                        checked: page.number("FENCE_ENABLE", 0) === 1 && (page.number("FENCE_TYPE", 0) & 2) !== 0
                        onClicked: page.setFenceKind(2, checked)
                    }
                    CheckBox {
                        objectName: "altitudeFence"
                        text: qsTr("Altitude Geofence Enabled")
                        visible: page.fact("FENCE_TYPE") !== null
                        checked: page.number("FENCE_ENABLE", 0) === 1 && (page.number("FENCE_TYPE", 0) & 1) !== 0
                        onClicked: page.setFenceKind(1, checked)
                    }
                    RadioButton {
                        text: qsTr("Report Only")
                        visible: page.fact("FENCE_ACTION") !== null
                        checked: page.number("FENCE_ACTION", 0) === 0
                        onClicked: page.write("FENCE_ACTION", 0)
                    }
                    RadioButton {
                        text: qsTr("RTL or Land")
                        visible: page.fact("FENCE_ACTION") !== null
                        checked: page.number("FENCE_ACTION", 0) === 1
                        onClicked: page.write("FENCE_ACTION", 1)
                    }
                    ParamField { param: "FENCE_RADIUS" }
                    ParamField { param: "FENCE_ALT_MAX" }
                    RadioButton {
                        text: qsTr("RTL at current altitude")
                        visible: page.fact("RTL_ALT") !== null
                        checked: page.number("RTL_ALT", 0) === 0
                        onClicked: page.write("RTL_ALT", 0)
                    }
                    RadioButton {
                        text: qsTr("Return to Home at specified height:")
                        visible: page.fact("RTL_ALT") !== null
                        checked: page.number("RTL_ALT", 0) !== 0
                        onClicked: page.write("RTL_ALT", 1500)
                    }
                    CheckBox {
                        // RTL_LOIT_TIME is in milliseconds: one minute is 60000.
                        objectName: "loiterAboveHome"
                        text: qsTr("Loiter above Home point:")
                        visible: page.fact("RTL_LOIT_TIME") !== null
                        checked: page.number("RTL_LOIT_TIME", 0) > 0
                        onClicked: page.write("RTL_LOIT_TIME", checked ? 60000 : 0)
                    }
                    ParamField { param: "RTL_ALT_FINAL" }
                    ParamField { param: "LAND_SPEED" }
                }
            }
            // ---- PX4
            ColumnLayout {
                visible: page.vehicle !== null && !page.apm
                Label { text: qsTr("Low Battery Protection"); font.bold: true }
                ParamChoice { param: "COM_LOW_BAT_ACT" }
                ParamField { param: "BAT_LOW_THR" }
                ParamField { param: "BAT_CRIT_THR" }
                ParamField { param: "BAT_EMERGEN_THR" }
                Label { text: qsTr("Obstacle Detection"); font.bold: true; visible: page.fact("CP_DIST") !== null }
                CheckBox {
                    objectName: "collisionAvoidance"
                    text: qsTr("Collision Avoidance:")
                    visible: page.fact("CP_DIST") !== null
                    checked: page.number("CP_DIST", -1) > 0
                    onClicked: page.write("CP_DIST", checked ? 5 : -1)
                }
                CheckBox {
                    objectName: "obstacleAvoidance"
                    text: qsTr("Obstacle Avoidance:")
                    visible: page.fact("COM_OBS_AVOID") !== null
                    enabled: page.number("CP_DIST", -1) > 0
                    checked: page.number("COM_OBS_AVOID", 0) !== 0
                    onClicked: page.write("COM_OBS_AVOID", checked ? 1 : 0)
                }
                RowLayout {
                    visible: page.fact("CP_DIST") !== null
                    Label { text: qsTr("Minimum Distance") }
                    Slider {
                        objectName: "minimumDistance"
                        from: 1
                        to: 15
                        stepSize: 1
                        enabled: page.number("CP_DIST", -1) >= 0
                        value: Math.max(1, page.number("CP_DIST", 1))
                        onMoved: if (page.number("CP_DIST", -1) >= 0) page.write("CP_DIST", value)
                    }
                }
                CheckBox {
                    text: qsTr("Show obstacle distance overlay")
                    readonly property var setting: Zavolta.settingsManager ? Zavolta.settingsManager.flyViewSettings.showObstacleDistanceOverlay : null
                    visible: setting !== null && setting !== undefined
                    checked: setting ? setting.rawValue === true : false
                    onClicked: if (setting) setting.rawValue = checked
                }
                Label { text: qsTr("RC Loss Protection"); font.bold: true }
                ParamChoice { param: "NAV_RCL_ACT" }
                ParamField { param: "COM_RC_LOSS_T" }
                Label { text: qsTr("Data Transmission Loss Protection"); font.bold: true }
                ParamChoice { param: "NAV_DLL_ACT" }
                ParamField { param: "COM_DL_LOSS_T" }
                Label { text: qsTr("Geofence Fail-Safe"); font.bold: true }
                ParamChoice { param: "GF_ACTION" }
                CheckBox {
                    text: qsTr("Maximum Radius:")
                    visible: page.fact("GF_MAX_HOR_DIST") !== null
                    checked: page.number("GF_MAX_HOR_DIST", 0) > 0
                    onClicked: page.write("GF_MAX_HOR_DIST", checked ? 100 : 0)
                }
                CheckBox {
                    text: qsTr("Highest Elevation:")
                    visible: page.fact("GF_MAX_VER_DIST") !== null
                    checked: page.number("GF_MAX_VER_DIST", 0) > 0
                    onClicked: page.write("GF_MAX_VER_DIST", checked ? 100 : 0)
                }
                Label { text: qsTr("Return to Home Settings"); font.bold: true }
                ParamField { param: "RTL_RETURN_ALT" }
                RadioButton {
                    text: qsTr("Land immediately")
                    visible: page.fact("RTL_LAND_DELAY") !== null
                    checked: page.number("RTL_LAND_DELAY", 0) === 0
                    onClicked: page.write("RTL_LAND_DELAY", 0)
                }
                RadioButton {
                    text: qsTr("Hovering without landing")
                    visible: page.fact("RTL_LAND_DELAY") !== null
                    checked: page.number("RTL_LAND_DELAY", 0) < 0
                    onClicked: page.write("RTL_LAND_DELAY", -1)
                }
                RadioButton {
                    text: qsTr("Hover and land")
                    visible: page.fact("RTL_LAND_DELAY") !== null
                    checked: page.number("RTL_LAND_DELAY", 0) > 0
                    onClicked: page.write("RTL_LAND_DELAY", 60)
                }
                ParamField { param: "RTL_DESCEND_ALT" }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "MrvGPSFormat.js" as Format

// The Position page's summary: per slot the configured receiver with its antenna position (and for a
// single-module dual-antenna receiver the second antenna and the yaw source), then the dual-antenna pair.
GridLayout {
    id: summary
    objectName: "gpsSettingsSummary"
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    property var vehicleComponent: null

    FactPanelController { id: controller }
    ZvtPalette { id: zvtPal }

    readonly property var vehicle: controller.vehicle
    readonly property var gpsSettings: vehicle ? GPSSettingsManagerPlugin.getGPSSettings(vehicle) : null
    readonly property var row1: currentRow(gpsSettings ? gpsSettings.gps1 : null)
    readonly property var row2: currentRow(gpsSettings ? gpsSettings.gps2 : null)
    // The slot's type parameter by the firmware's naming.
    readonly property bool valid1: slotValid(1, row1)
    readonly property bool valid2: slotValid(2, row2)
    readonly property var yawFact: fact("EK3_SRC1_YAW")
    readonly property var ekfFact: fact("EK3_ENABLE")
    readonly property bool pairShown: valid1 && valid2 && row1.isDualAntennaSupported && row2.isDualAntennaSupported

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }
    function currentRow(configurator) {
        // Row 0 is no receiver.
        if (!configurator || configurator.currentIndex <= 0) {
            return null
        }
        return configurator.getGPS(configurator.currentIndex)
    }
    function slotValid(instance, row) {
        return gpsSettings !== null && row !== null && controller.parameterExists(-1, gpsSettings.typeParameterName(instance))
    }
    function positionSet(row) {
        return row !== null && row.pos !== undefined
                && (Math.abs(row.pos.x) > 1e-4 || Math.abs(row.pos.y) > 1e-4 || Math.abs(row.pos.z) > 1e-4)
    }
    function length(value, row) {
        return Format.centimetres(value) + row.units
    }
    function yawText() {
        if (!yawFact) {
            return qsTr("Unknown")
        }
        var value = Math.round(Number(yawFact.rawValue))
        if (value === 2) {
            return qsTr("GPS")
        }
        if (value === 3) {
            return qsTr("GPS With Compass Fallback")
        }
        return yawFact.enumStringValue !== "" ? yawFact.enumStringValue : yawFact.valueString
    }
    function singleModuleDualText() {
        if (!ekfFact || Math.round(Number(ekfFact.rawValue)) !== 1) {
            return qsTr("Unknown")
        }
        var yaw = yawFact ? Math.round(Number(yawFact.rawValue)) : -1
        return yaw === 2 || yaw === 3 ? qsTr("Enabled") : qsTr("Disabled")
    }

    component Name: Label { textFormat: Text.PlainText; color: zvtPal.text; Layout.alignment: Qt.AlignTop }
    component Value: Label { textFormat: Text.PlainText; color: zvtPal.text; horizontalAlignment: Text.AlignRight; Layout.fillWidth: true }

    component SlotRows: GridLayout {
        id: slot
        property int number: 1
        property var row: null
        property bool valid: false
        readonly property bool single: valid && row.isSingleModuleDualAntennaSupported
        Layout.columnSpan: 2
        Layout.fillWidth: true
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: 0
        visible: valid

        Name { text: qsTr("Positioning Module %1").arg(slot.number) }
        Value { objectName: "gpsSummaryModule" + slot.number; text: slot.valid ? slot.row.productName : "" }

        Name {
            visible: slot.single || summary.positionSet(slot.row)
            text: slot.single ? qsTr("ANT1 Position") : qsTr("Module position")
        }
        Value {
            objectName: "gpsSummaryPosition" + slot.number
            visible: slot.single || summary.positionSet(slot.row)
            text: slot.valid ? qsTr("Front(X)") + " " + summary.length(slot.row.pos.x, slot.row) + "\n"
                               + qsTr("Right(Y)") + " " + summary.length(slot.row.pos.y, slot.row) + "\n"
                               + qsTr("Down(Z)") + " " + summary.length(slot.row.pos.z, slot.row) : ""
        }
        Name { visible: slot.single; text: qsTr("ANT2 Front(X)") }
        Value { visible: slot.single; text: slot.single ? summary.length(slot.row.mbOff.x, slot.row) : "" }
        Name { visible: slot.single; text: qsTr("ANT2 Right(Y)") }
        Value { visible: slot.single; text: slot.single ? summary.length(slot.row.mbOff.y, slot.row) : "" }
        Name { visible: slot.single; text: qsTr("ANT2 Down(Z)") }
        Value { visible: slot.single; text: slot.single ? summary.length(slot.row.mbOff.z, slot.row) : "" }
        Name { visible: slot.single; text: qsTr("Yaw Source") }
        Value { objectName: "gpsSummaryYaw" + slot.number; visible: slot.single; text: summary.yawText() }
        Name { visible: slot.single; text: qsTr("\u200cDual-Antenna Directional") }
        Value { objectName: "gpsSummaryDual" + slot.number; visible: slot.single; text: summary.singleModuleDualText() }
    }

    Label {
        objectName: "gpsSummaryNone"
        visible: !summary.valid1 && !summary.valid2
        Layout.columnSpan: 2
        text: qsTr("No positioning module is chosen yet; choose one on the Position page.")
        color: zvtPal.text
        wrapMode: Text.WordWrap
        Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 40
    }

    SlotRows { number: 1; row: summary.row1; valid: summary.valid1 }
    SlotRows { number: 2; row: summary.row2; valid: summary.valid2 }

    Name { visible: summary.pairShown; text: summary.pairShown ? qsTr("%1 \u200cDual-Antenna Directional").arg(summary.row1.name) : "" }
    Value {
        objectName: "gpsSummaryPair"
        visible: summary.pairShown
        text: summary.gpsSettings && summary.gpsSettings.dualAntennaEnabled ? qsTr("Enabled") : qsTr("Disabled")
    }
    Name { visible: summary.pairShown; text: qsTr("Yaw Source") }
    Value { objectName: "gpsSummaryPairYaw"; visible: summary.pairShown; text: summary.yawText() }

    // Positions and offsets as the vehicle holds them.
    onRow1Changed: if (row1) row1.readParamToVar()
    onRow2Changed: if (row2) row2.readParamToVar()
    Component.onCompleted: {
        if (row1) row1.readParamToVar()
        if (row2) row2.readParamToVar()
    }
}

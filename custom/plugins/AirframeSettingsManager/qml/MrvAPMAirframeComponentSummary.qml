import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "MrvAirframeNames.js" as Names

// The Frame page's summary: frame class and type, firmware version, vehicle id and flight controller.
GridLayout {
    id: summary
    objectName: "mrvAirframeSummary"
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    property var vehicleComponent: null

    MrvAPMAirframeComponentController { id: controller; objectName: "mrvAirframeSummaryController" }
    ZvtPalette { id: zvtPal }

    readonly property var vehicle: controller.vehicle
    readonly property var frameClassFact: controller.getParameterFact(-1, "FRAME_CLASS", false)
    readonly property var qFrameClassFact: controller.getParameterFact(-1, "Q_FRAME_CLASS", false)
    readonly property var frameTypeFact: controller.getParameterFact(-1, "FRAME_TYPE", false)
    readonly property var qFrameTypeFact: controller.getParameterFact(-1, "Q_FRAME_TYPE", false)
    readonly property var sysidFact: controller.getParameterFact(-1, "SYSID_THISMAV", false)
    readonly property bool chinese: Zavolta.settingsManager && Zavolta.settingsManager.appSettings
                                    ? Zavolta.settingsManager.appSettings.isChinese : false
    readonly property var classFact: frameClassFact ? frameClassFact : qFrameClassFact

    function firmwareText() {
        if (!vehicle || vehicle.firmwareMajorVersion === -1) {
            return qsTr("Unknown")
        }
        return vehicle.firmwareMajorVersion + "." + vehicle.firmwareMinorVersion + "." + vehicle.firmwarePatchVersion
                + vehicle.firmwareVersionTypeString
    }

    Label {
        textFormat: Text.PlainText
        visible: summary.classFact !== null
        text: summary.qFrameClassFact ? qsTr("Q Frame Class") : qsTr("Frame Class")
        color: zvtPal.text
    }
    Label {
        textFormat: Text.PlainText
        objectName: "summaryFrameClass"
        visible: summary.classFact !== null
        text: summary.classFact ? Names.className(summary.classFact.enumStringValue, summary.chinese) : ""
        color: zvtPal.text
    }

    Label {
        textFormat: Text.PlainText
        visible: summary.frameTypeFact !== null || summary.qFrameTypeFact !== null
        text: summary.qFrameTypeFact ? qsTr("Q Frame Type") : qsTr("Frame Type")
        color: zvtPal.text
    }
    Label {
        textFormat: Text.PlainText
        objectName: "summaryFrameType"
        visible: summary.frameTypeFact !== null || summary.qFrameTypeFact !== null
        text: summary.qFrameTypeFact ? Names.quadPlaneFrameTypeLabel(summary.qFrameTypeFact.rawValue)
                                     : controller.frameTypeName
        color: zvtPal.text
    }

    Label { text: qsTr("Firmware Version"); color: zvtPal.text }
    Label { textFormat: Text.PlainText; objectName: "summaryFirmware"; text: summary.firmwareText(); color: zvtPal.text }

    Label { text: qsTr("Vehicle ID"); color: zvtPal.text }
    Label {
        textFormat: Text.PlainText
        objectName: "summaryVehicleId"
        text: summary.sysidFact ? summary.sysidFact.valueString : (summary.vehicle ? summary.vehicle.id : "")
        color: zvtPal.text
    }

    Label {
        visible: summary.vehicle !== null && summary.vehicle.boardName !== ""
        text: qsTr("Flight Controller")
        color: zvtPal.text
    }
    Label {
        textFormat: Text.PlainText
        objectName: "summaryBoard"
        visible: summary.vehicle !== null && summary.vehicle.boardName !== ""
        text: summary.vehicle ? summary.vehicle.boardName : ""
        color: zvtPal.text
    }
}

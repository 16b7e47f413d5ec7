import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

// The PX4 airframe summary: system id, airframe group and airframe, firmware versions and board.
GridLayout {
    id: root
    objectName: "airframeSummary"
    property var vehicleComponent: null
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth * 2

    AirframeComponentController { id: controller }

    readonly property bool airframeSet: controller.parameterExists(-1, "SYS_AUTOSTART")
                                        && controller.getParameterFact(-1, "SYS_AUTOSTART").rawValue !== 0

    Label { text: qsTr("System ID:") }
    Label { textFormat: Text.PlainText; text: controller.parameterExists(-1, "MAV_SYS_ID") ? controller.getParameterFact(-1, "MAV_SYS_ID").valueString : qsTr("n/a") }
    Label { text: qsTr("Airframe type:") }
    Label { textFormat: Text.PlainText; objectName: "airframeSummaryType"; text: root.airframeSet ? controller.currentAirframeType : qsTr("Setup required") }
    Label { text: qsTr("Vehicle:") }
    Label { textFormat: Text.PlainText; text: root.airframeSet ? controller.currentVehicleName : qsTr("Setup required") }
    Label { text: qsTr("Firmware Version:") }
    Label { textFormat: Text.PlainText; text: controller.vehicle ? controller.vehicle.firmwareMajorVersion + "." + controller.vehicle.firmwareMinorVersion + "." + controller.vehicle.firmwarePatchVersion : "" }
    Label { text: qsTr("Custom Fw. Ver:") }
    Label { textFormat: Text.PlainText; text: controller.vehicle ? controller.vehicle.firmwareCustomMajorVersion + "." + controller.vehicle.firmwareCustomMinorVersion + "." + controller.vehicle.firmwareCustomPatchVersion : "" }
    Label { text: qsTr("Hardware:") }
    Label { textFormat: Text.PlainText; text: controller.vehicle ? controller.vehicle.boardName : "" }
}

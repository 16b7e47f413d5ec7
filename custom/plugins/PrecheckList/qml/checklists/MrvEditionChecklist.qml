import QtQuick

import Custom.Widgets 1.0
import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/FlightDisplay"

// The shape of every edition checklist: the core's initial checks, one pop-up check per action of a plug-in
// list, and the final preparations. The lists set the texts.
PreFlightCheckModel {
    id: list

    property string initialGroupName: qsTr("Generic Initial Checks")
    property string hardwareText: qsTr("Props mounted? Wings secured? Tail secured?")
    property string extensionGroupName: qsTr("Extension Check")
    property var actionList: PrecheckList.commonActionList
    property bool cameraTrigger: true
    property string windText: qsTr("OK for your platform? Launching into the wind?")
    property string areaName: qsTr("Flight area")
    property string areaText: qsTr("Launch area and path free of obstacles/people?")
    property string payloadText: ""
    /// Shared by every check button of the list; the flight-mode page keeps its choice under "flightMode".
    property QtObject context: QtObject {
        property var data: ({})
    }

    PreFlightCheckGroup {
        objectName: "initialChecks"
        name: list.initialGroupName
        PreFlightCheckButton { objectName: "hardwareCheck"; name: qsTr("Hardware"); manualText: list.hardwareText }
        PreFlightBatteryCheck { objectName: "batteryCheck"; failurePercent: 40; allowTelemetryFailureOverride: false }
        PreFlightSensorsHealthCheck { objectName: "sensorsCheck" }
        PreFlightGPSCheck { objectName: "gpsCheck"; failureSatCount: 9; allowTelemetryFailureOverride: true }
        PreFlightRCCheck { objectName: "rcCheck" }
    }
    PreFlightCheckGroup {
        objectName: "extensionChecks"
        name: list.extensionGroupName
        Repeater {
            model: list.actionList
            MrvPopupPreFlightCheckButton {
                required property var object
                required property int index
                objectName: "extensionCheck_" + index
                name: object.name
                manualText: object.manualText
                popupComponentUrl: object.actionURL
                precheckAction: object
                contextObject: list.context
            }
        }
    }
    PreFlightCheckGroup {
        objectName: "finalChecks"
        name: qsTr("Last preparations before launch")
        MrvPopupPreFlightCheckButton {
            objectName: "cameraTriggerCheck"
            included: list.cameraTrigger
            name: qsTr("Camera Trigger")
            manualText: qsTr("Click to trigger camera")
            popupComponentUrl: "qrc:/Plugins/PrecheckList/qml/PopupCheckLists/MrvTriggerCamera.qml"
            contextObject: list.context
        }
        PreFlightCheckButton {
            objectName: "payloadCheck"
            included: list.payloadText !== ""
            name: qsTr("Payload")
            manualText: list.payloadText
        }
        PreFlightCheckButton {
            objectName: "windCheck"
            included: list.windText !== ""
            name: qsTr("Wind & weather")
            manualText: list.windText
        }
        PreFlightCheckButton {
            objectName: "areaCheck"
            included: list.areaText !== ""
            name: list.areaName
            manualText: list.areaText
        }
    }
}

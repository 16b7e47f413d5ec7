import QtQuick

import Zavolta.Controls 1.0

// The actions of the fly view's tool strip.
ToolStripActionList {
    id: actionList

    property var activeVehicle: null
    property var appSettings: null
    property var flyViewSettings: null

    signal displayPreFlightChecklist()
    signal displayRemoteIdScanner()

    model: [
        ToolStripAction {
            objectName: "PreFlightCheckList"
            text: qsTr("Checklist")
            visible: actionList.appSettings !== null && actionList.appSettings.useChecklist.rawValue === true
            enabled: actionList.activeVehicle !== null
            onTriggered: actionList.displayPreFlightChecklist()
        },
        ToolStripAction {
            objectName: "remoteIdScannerButton"
            text: qsTr("Remote ID")
            iconSource: "qrc:/Plugins/RemoteIdScanner/img/image_remote_id_scanner_normal.svg"
            visible: actionList.flyViewSettings !== null && actionList.flyViewSettings.remoteIdScannerDisplay.rawValue === true
            onTriggered: actionList.displayRemoteIdScanner()
        }
    ]
}

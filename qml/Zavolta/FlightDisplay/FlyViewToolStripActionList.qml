import QtQuick

import Zavolta.Controls 1.0

// The actions of the fly view's tool strip.
ToolStripActionList {
    id: actionList

    property var activeVehicle: null
    property var appSettings: null

    signal displayPreFlightChecklist()

    model: [
        ToolStripAction {
            objectName: "PreFlightCheckList"
            text: qsTr("Checklist")
            visible: actionList.appSettings !== null && actionList.appSettings.useChecklist.rawValue === true
            enabled: actionList.activeVehicle !== null
            onTriggered: actionList.displayPreFlightChecklist()
        }
    ]
}

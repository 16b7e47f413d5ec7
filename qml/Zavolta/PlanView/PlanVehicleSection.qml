import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.ScreenTools 1.0

// The file panel's vehicle part: which vehicle the plan is bound to, and its download and clear buttons.
ColumnLayout {
    id: root
    property var planView: null
    readonly property var controller: planView ? planView.planMasterController : null
    readonly property var vehicle: controller ? controller.managerVehicle : null
    readonly property bool bound: controller !== null && !controller.offline
    readonly property bool several: Zavolta.multiVehicleManager !== null && Zavolta.multiVehicleManager.vehicles.count > 1
    readonly property bool actionsEnabled: bound && !controller.syncInProgress && controller.planEditContext !== 1

    Label {
        textFormat: Text.PlainText
        objectName: "currentVehicleLabel"
        font.bold: true
        text: (root.several && root.vehicle ? qsTr("Current vehicle %1").arg(root.vehicle.id) : qsTr("Current vehicle"))
              + (root.bound && root.vehicle ? " \u2013 " + root.vehicle.vehicleTypeString : "")
    }
    RowLayout {
        Button {
            objectName: "planDownloadMission"
            text: qsTr("Download Mission")
            enabled: root.actionsEnabled
            onClicked: root.controller.loadFromVehicle()
        }
        Button {
            objectName: "planClearMission"
            text: qsTr("Clear Mission")
            enabled: root.actionsEnabled
            onClicked: root.planView.ask(qsTr("Clear"),
                                         qsTr("Are you sure you want to remove all mission items and clear the mission from the vehicle?"),
                                         qsTr("Yes"), qsTr("Cancel"), "",
                                         function(accepted) {
                                             if (!accepted) return
                                             root.controller.removeAllFromVehicle()
                                             root.controller.clearCurrentPlanFile()
                                             root.controller.missionController.setCurrentPlanViewSeqNum(0, true)
                                         })
        }
    }
}

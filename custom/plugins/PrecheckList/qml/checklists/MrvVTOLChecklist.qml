import QtQuick

import Morvane.Plugins.QmlModes 1.0

// The edition's checklist for VTOL vehicles (a fixed-wing vehicle with Q_ENABLE counts as one).
MrvEditionChecklist {
    initialGroupName: qsTr("VTOL Initial Checks")
    extensionGroupName: qsTr("VTOL Extension Check")
    actionList: PrecheckList.fixedWingActionList
    windText: "OK for your platform? Launching into the wind?"
}

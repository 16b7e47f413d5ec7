import QtQuick

import Morvane.Plugins.QmlModes 1.0

// The edition's checklist for fixed-wing vehicles.
MrvEditionChecklist {
    initialGroupName: qsTr("Fixed Wing Initial Checks")
    extensionGroupName: qsTr("Fixed Wing Extension Check")
    actionList: PrecheckList.fixedWingActionList
}

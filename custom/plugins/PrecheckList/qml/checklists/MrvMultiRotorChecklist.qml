import QtQuick

// The edition's checklist for multirotors.
MrvEditionChecklist {
    initialGroupName: qsTr("Multirotor Initial Checks")
    hardwareText: qsTr("Props mounted and secured?")
    windText: qsTr("OK for your platform?")
}

import QtQuick

// The edition's checklist for rovers.
MrvEditionChecklist {
    initialGroupName: qsTr("Rover Initial Checks")
    hardwareText: qsTr("Battery mounted and secured?")
    windText: qsTr("OK for your platform?")
    areaName: qsTr("Mission area")
    areaText: qsTr("Mission area and path free of obstacles/people?")
}

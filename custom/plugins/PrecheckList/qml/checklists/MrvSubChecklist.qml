import QtQuick

// The edition's checklist for submarines.
MrvEditionChecklist {
    initialGroupName: qsTr("Submarine Initial Checks")
    hardwareText: qsTr("All seals in place?")
    cameraTrigger: false
    windText: ""
    areaText: ""
    payloadText: qsTr("Configured and started? Payload lid closed?")
}

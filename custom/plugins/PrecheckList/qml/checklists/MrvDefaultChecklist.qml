import QtQuick

// The edition's checklist for vehicles of no other class.
MrvEditionChecklist {
    initialGroupName: qsTr("Generic Initial Checks")
}

import QtQuick

// The vehicle set-up.
MrvToolBarButton {
    objectName: "mrvVehicleSetupIndicator"
    text: qsTr("Vehicle Setup")
    view: "setup"
}

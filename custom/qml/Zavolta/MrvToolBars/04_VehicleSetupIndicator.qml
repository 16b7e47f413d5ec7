import QtQuick

// The vehicle set-up.
MrvToolBarButton {
    objectName: "viewButton_setup"
    text: qsTr("Vehicle Setup")
    view: "setup"
}

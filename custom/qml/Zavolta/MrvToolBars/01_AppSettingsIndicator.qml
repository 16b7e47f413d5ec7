import QtQuick

// The application settings.
MrvToolBarButton {
    objectName: "viewButton_settings"
    text: qsTr("Settings")
    view: "settings"
}

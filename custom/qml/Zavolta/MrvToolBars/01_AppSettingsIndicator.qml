import QtQuick

// The application settings.
MrvToolBarButton {
    objectName: "mrvAppSettingsIndicator"
    text: qsTr("Settings")
    view: "settings"
}

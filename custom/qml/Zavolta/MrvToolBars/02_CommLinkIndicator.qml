import QtQuick

import Morvane.Plugins.QmlModes 1.0

// The link management, in the application settings.
MrvToolBarButton {
    objectName: "viewButton_links"
    text: qsTr("Links")
    view: "settings"
    settingsPage: qsTr("Comm Links")
    // The settings indicator shows the settings view.
    checked: false
    onViewRequested: if (CommLinkPlugin) CommLinkPlugin.openCommLinkView = true
}

import QtQuick

import Morvane.Plugins.QmlModes 1.0

// The link management, in the application settings.
MrvToolBarButton {
    objectName: "mrvCommLinkIndicator"
    text: qsTr("Links")
    view: "settings"
    onViewRequested: if (CommLinkPlugin) CommLinkPlugin.openCommLinkView = true
}

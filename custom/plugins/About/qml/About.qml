import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

// The edition's About page: version, commit, update check and feedback.
Item {
    id: root
    objectName: "aboutPage"

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: ScreenTools.defaultFontPixelHeight }
        spacing: ScreenTools.defaultFontPixelHeight

        Label { textFormat: Text.PlainText; text: Qt.application.version + " (" + AboutPlugin.gitCommitHashCode + ")"; color: zvtPal.text }
        Label {
            objectName: "checkForUpdates"
            text: "<a href=\"check\">" + qsTr("Check for updates") + "</a>"
            color: zvtPal.text
            linkColor: zvtPal.text
            onLinkActivated: AboutPlugin.checkIsLast(false)
        }
        Label {
            objectName: "checkForUpdatesFailure"
            visible: text !== ""
            text: AboutPlugin.checkFailure
            textFormat: Text.PlainText
            color: zvtPal.colorRed
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            text: "<a href=\"mail\">" + qsTr("Communication and feedback") + "</a>"
            color: zvtPal.text
            linkColor: zvtPal.text
            onLinkActivated: AboutPlugin.openDefaultMailClient()
        }
    }

    Popup {
        id: newVersionPopup
        objectName: "newVersionPopup"
        anchors.centerIn: parent
        modal: true
        // The notice draws its own frame, centred in the popup's size.
        width: ScreenTools.defaultFontPixelWidth * 64
        height: ScreenTools.defaultFontPixelHeight * 10
        padding: 0
        background: null
        visible: AboutPlugin.newVersionDownloadVisible
        onClosed: AboutPlugin.newVersionDownloadVisible = false
        contentItem: Loader {
            source: "qrc:/Plugins/About/qml/CheckVersion.qml"
            onLoaded: {
                AboutPlugin.checkVersionInAbout = true
                item.closeRequested.connect(newVersionPopup.close)
            }
        }
    }
}

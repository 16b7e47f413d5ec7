import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

// The new-version notice: download, dismiss, or skip this version for good.
Item {
    id: root
    objectName: "checkVersion"
    signal closeRequested()

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(root.width * 0.8, ScreenTools.defaultFontPixelWidth * 60)
        height: column.implicitHeight + ScreenTools.defaultFontPixelHeight * 2
        color: zvtPal.window
        border.color: zvtPal.buttonBorder
        radius: ScreenTools.defaultFontPixelWidth / 2

        ColumnLayout {
            id: column
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: ScreenTools.defaultFontPixelHeight }
            spacing: ScreenTools.defaultFontPixelHeight

            Label {
                text: qsTr("New version found") + " " + AboutPlugin.lastVersion
                textFormat: Text.PlainText
                color: zvtPal.text
                font.bold: true
            }
            CheckBox {
                objectName: "skipThisVersion"
                text: qsTr("Skip this version")
                checked: AboutPlugin.skipThisVersion !== "" && AboutPlugin.skipThisVersion === AboutPlugin.lastVersion
                onToggled: AboutPlugin.skipThisVersion = checked ? AboutPlugin.lastVersion : ""
            }
            RowLayout {
                Button {
                    objectName: "checkVersionDownload"
                    text: qsTr("Download")
                    onClicked: { Qt.openUrlExternally("https://download.morvane.example/"); root.closeRequested() }
                }
                Button {
                    objectName: "checkVersionDismiss"
                    text: qsTr("I known")
                    onClicked: root.closeRequested()
                }
            }
        }
    }
}

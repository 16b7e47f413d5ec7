import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

// The disclaimer over the fly view: accepted, the station goes on; declined or closed unaccepted, it quits.
Popup {
    id: root
    objectName: "disclaimerDialog"
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.8 : 600, ScreenTools.defaultFontPixelWidth * 70)
    padding: ScreenTools.defaultFontPixelWidth * 2

    onOpened: DisclaimerPlugin.visible = true
    onClosed: {
        DisclaimerPlugin.visible = false
        if (!DisclaimerPlugin.accepted) {
            DisclaimerPlugin.unaccept()
        }
        root.destroy()
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    background: Rectangle {
        color: zvtPal.window
        border.color: zvtPal.buttonBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultFontPixelHeight

        Label {
            text: qsTr("Disclaimer")
            color: zvtPal.text
            font.bold: true
            font.pointSize: ScreenTools.mediumFontPointSize
        }

        Repeater {
            model: DisclaimerPlugin.contents
            delegate: Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: modelData
                color: zvtPal.text
                wrapMode: Text.WordWrap
            }
        }

        CheckBox {
            id: neverShowAgain
            objectName: "disclaimerNeverShowAgain"
            text: qsTr("Do not show again")
            checked: !DisclaimerPlugin.showAgain
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "disclaimerAccept"
                text: qsTr("Accept")
                onClicked: {
                    DisclaimerPlugin.accept(neverShowAgain.checked)
                    root.close()
                }
            }
            Button {
                objectName: "disclaimerDecline"
                text: DisclaimerPlugin.accepted ? qsTr("Close") : qsTr("Decline")
                onClicked: {
                    if (DisclaimerPlugin.accepted) {
                        DisclaimerPlugin.accept(neverShowAgain.checked)
                    }
                    root.close()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The parameters of a loaded file that differ from the vehicle, one check box each; "Load" sends the checked
// rows only. The list goes when the dialog closes.
Dialog {
    id: dialog
    objectName: "paramDiffDialog"

    /// The page's ParameterEditorController, holding the differences.
    property var controller: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("Load Parameters")
    width: Math.min(parent ? parent.width * 0.9 : 800, ScreenTools.defaultFontPixelWidth * 90)
    height: Math.min(parent ? parent.height * 0.9 : 600, ScreenTools.defaultFontPixelHeight * 30)

    onAccepted: controller.sendDiff()
    onClosed: controller.clearDiff()

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: zvtPal.text
            text: dialog.controller && dialog.controller.diffList.count === 0
                  ? qsTr("The file's parameters match the vehicle's.")
                  : qsTr("The parameters below differ from the vehicle. Only the checked ones are loaded.")
        }
        Label {
            objectName: "paramDiffOtherVehicle"
            Layout.fillWidth: true
            visible: dialog.controller !== null && dialog.controller.diffOtherVehicle
            wrapMode: Text.WordWrap
            color: zvtPal.colorOrange
            text: qsTr("The file was saved from another vehicle.")
        }
        Label {
            Layout.fillWidth: true
            visible: dialog.controller !== null && dialog.controller.diffMultipleComponents
            wrapMode: Text.WordWrap
            color: zvtPal.colorOrange
            text: qsTr("The file holds parameters of more than one component.")
        }

        GridLayout {
            columns: 4
            columnSpacing: ScreenTools.defaultFontPixelWidth
            Label { text: qsTr("Load"); font.bold: true; color: zvtPal.text; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 6 }
            Label { text: qsTr("Name"); font.bold: true; color: zvtPal.text; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22 }
            Label { text: qsTr("File"); font.bold: true; color: zvtPal.text; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20 }
            Label { text: qsTr("Vehicle"); font.bold: true; color: zvtPal.text; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20 }
        }

        ListView {
            id: rows
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: dialog.controller ? dialog.controller.diffList : null
            ScrollBar.vertical: ScrollBar { }
            delegate: RowLayout {
                id: row
                required property var object
                spacing: ScreenTools.defaultFontPixelWidth
                CheckBox {
                    objectName: "paramDiffLoad_" + row.object.name
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 6
                    checked: row.object.load
                    onClicked: row.object.load = checked
                }
                Label {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22
                    text: row.object.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: zvtPal.text
                }
                Label {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                    text: row.object.fileValue + (row.object.units !== "" ? " " + row.object.units : "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: zvtPal.text
                }
                Label {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                    text: row.object.noVehicleValue ? qsTr("N/A") : row.object.vehicleValue + (row.object.units !== "" ? " " + row.object.units : "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: zvtPal.text
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button { objectName: "paramDiffCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button { objectName: "paramDiffLoad"; text: qsTr("Load"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/AppSettings"

// The edition's remote-ID settings: the core's settings of the group, then the write of the Basic ID (the ID,
// its type and the UA type above) into each connected vehicle, confirmed first: the flight controller locks it.
ScrollView {
    id: root
    objectName: "remoteIdSettingsPage"
    clip: true
    contentWidth: availableWidth

    property var group: null
    property string title: ""
    readonly property var helper: typeof RemoteIdExt !== "undefined" ? RemoteIdExt : null
    readonly property string basicId: group ? String(group.basicID.rawValue).trim() : ""

    ZvtPalette { id: zvtPal }

    ColumnLayout {
        width: root.availableWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            textFormat: Text.PlainText
            text: root.title
            font.pointSize: ScreenTools.largeFontPointSize
            font.bold: true
            color: zvtPal.text
        }

        SettingsFactList {
            group: root.group
            Layout.fillWidth: true
        }

        Label {
            objectName: "ridWriteHeading"
            Layout.topMargin: ScreenTools.defaultFontPixelHeight
            text: qsTr("Write Basic ID to vehicle")
            font.bold: true
            color: zvtPal.text
        }
        Label {
            objectName: "ridWriteNoVehicle"
            visible: !root.helper || root.helper.remoteIDVehicles.count === 0
            text: qsTr("No vehicle connected")
            color: zvtPal.text
        }
        Label {
            objectName: "ridWriteNoId"
            visible: root.basicId === "" && root.helper !== null && root.helper.remoteIDVehicles.count > 0
            text: qsTr("Enter the Basic ID above first")
            color: zvtPal.warningText
        }

        Repeater {
            model: root.helper ? root.helper.remoteIDVehicles : null
            delegate: RowLayout {
                id: row
                required property var object
                readonly property int vehicleId: object.vehicle ? object.vehicle.id : 0
                spacing: ScreenTools.defaultFontPixelWidth * 2

                CheckBox {
                    id: toVehicle
                    objectName: "ridSaveToVehicle_" + row.vehicleId
                    text: qsTr("Save in flight controller")
                    // Preset once the vehicle's remote-ID state is known.
                    checked: row.object.state >= 0 && row.object.saveToVehicleChecked()
                }
                CheckBox {
                    id: toModule
                    objectName: "ridWriteToModule_" + row.vehicleId
                    visible: row.object.isAPM
                    text: qsTr("Write to remote-ID module")
                }
                Button {
                    objectName: "ridWriteVehicle_" + row.vehicleId
                    text: qsTr("Vehicle %1").arg(row.vehicleId)
                    enabled: row.object.state >= 0 && row.object.didEnabled() && !root.helper.running && !row.object.running
                             && root.basicId !== "" && (toVehicle.checked || toModule.checked)
                    onClicked: {
                        confirmDialog.target = row.object
                        confirmDialog.toVehicle = toVehicle.checked
                        confirmDialog.toModule = toModule.visible && toModule.checked
                        confirmDialog.open()
                    }
                }
            }
        }
    }

    Dialog {
        id: confirmDialog
        objectName: "ridWriteConfirmDialog"
        property var target: null
        property bool toVehicle: false
        property bool toModule: false
        title: qsTr("Write Basic ID")
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width * 0.8 : 600, ScreenTools.defaultFontPixelWidth * 60)
        standardButtons: Dialog.Ok | Dialog.Cancel
        palette.window: zvtPal.window
        palette.windowText: zvtPal.text
        header: Label {
            textFormat: Text.PlainText
            text: confirmDialog.title
            font.bold: true
            color: zvtPal.text
            padding: ScreenTools.defaultFontPixelWidth
            elide: Label.ElideRight
        }

        onAccepted: {
            if (target && root.group && root.helper) {
                root.helper.writeRemoteId(target, root.basicId, root.group.basicIDType.rawValue, root.group.basicIDUaType.rawValue,
                                          toVehicle, toModule)
            }
        }

        Label {
            objectName: "ridWriteConfirmText"
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: zvtPal.text
            width: confirmDialog.availableWidth
            text: qsTr("Write the Basic ID %1 to vehicle %2? The flight controller locks it once written.")
                  .arg(root.basicId).arg(confirmDialog.target && confirmDialog.target.vehicle ? confirmDialog.target.vehicle.id : "")
        }
    }
}

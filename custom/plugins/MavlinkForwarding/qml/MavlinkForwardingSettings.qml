import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0
import "qrc:/qml/Zavolta/Controls"

// The MAVLink forwarding page: the switch, the pairs of source and target vehicles (either may be all), and the
// white list of the messages relayed.
ScrollView {
    id: root
    objectName: "mavlinkForwardingSettings"
    /// The page shows its title itself.
    readonly property bool ownTitle: true
    clip: true
    contentWidth: availableWidth

    readonly property var vehicles: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.vehicles : null
    /// "All" first, then every vehicle: [{ text, vehicle }].
    readonly property var vehicleChoices: {
        var choices = [{ text: qsTr("All"), vehicle: null }]
        for (var i = 0; vehicles && i < vehicles.count; i++) {
            var vehicle = vehicles.get(i)
            choices.push({ text: qsTr("Vehicle %1").arg(vehicle.id), vehicle: vehicle })
        }
        return choices
    }

    function vehicleText(vehicle) {
        return vehicle ? qsTr("Vehicle %1").arg(vehicle.id) : qsTr("All")
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        width: root.availableWidth
        spacing: ScreenTools.defaultFontPixelHeight

        Label {
            text: qsTr("Forwarding to Vehicle")
            font.pointSize: ScreenTools.largeFontPointSize
            font.bold: true
            color: zvtPal.text
        }

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth * 2
            Label {
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                text: qsTr("Start Mavlink Forwarding")
                color: zvtPal.text
            }
            Switch {
                objectName: "forwardingSwitch"
                checked: MavlinkForwarding.transmitted
                onToggled: MavlinkForwarding.transmitted = checked
            }
        }

        // The pairs: a message of the source goes to the target.
        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth * 2
            rowSpacing: ScreenTools.defaultFontPixelHeight / 2

            Label {
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                Layout.alignment: Qt.AlignTop
                text: qsTr("Vehicle Forwarding")
                color: zvtPal.text
            }
            ColumnLayout {
                RowLayout {
                    ComboBox {
                        id: fromBox
                        objectName: "forwardFrom"
                        model: root.vehicleChoices
                        textRole: "text"
                    }
                    Label { text: "\u2192"; color: zvtPal.text }
                    ComboBox {
                        id: toBox
                        objectName: "forwardTo"
                        model: root.vehicleChoices
                        textRole: "text"
                    }
                    Button {
                        objectName: "addVehicleLink"
                        text: qsTr("Add")
                        onClicked: MavlinkForwarding.addVehicleLink(root.vehicleChoices[fromBox.currentIndex].vehicle,
                                                                    root.vehicleChoices[toBox.currentIndex].vehicle)
                    }
                }
                Repeater {
                    model: MavlinkForwarding.vehicleLinkList
                    delegate: RowLayout {
                        required property var modelData
                        required property int index
                        Label {
                            textFormat: Text.PlainText
                            objectName: "vehicleLink_" + index
                            text: root.vehicleText(modelData[0]) + " \u2192 " + root.vehicleText(modelData[1])
                            color: zvtPal.text
                        }
                        Button {
                            objectName: "removeVehicleLink_" + index
                            text: qsTr("Remove")
                            onClicked: MavlinkForwarding.removeVehicleLinkByIndex(index)
                        }
                    }
                }
            }

            // The white list: only these messages are relayed.
            Label {
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                Layout.alignment: Qt.AlignTop
                text: qsTr("Data Forwarding")
                color: zvtPal.text
            }
            ColumnLayout {
                RowLayout {
                    PlainComboBox {
                        id: messageBox
                        objectName: "forwardMessage"
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
                        model: MavlinkForwarding.messageNameList
                        // Typed names complete from the list.
                        editable: true
                    }
                    Button {
                        objectName: "addWhiteMessage"
                        text: qsTr("Add")
                        onClicked: MavlinkForwarding.addWhiteMessageByName(messageBox.editText)
                    }
                }
                Repeater {
                    model: MavlinkForwarding.messageNameWhiteList
                    delegate: RowLayout {
                        required property string modelData
                        required property int index
                        Label {
                            objectName: "whiteMessage_" + index
                            text: modelData
                            textFormat: Text.PlainText
                            color: zvtPal.text
                        }
                        Button {
                            objectName: "removeWhiteMessage_" + index
                            text: qsTr("Remove")
                            onClicked: MavlinkForwarding.removeWhiteMessageByIndex(index)
                        }
                    }
                }
            }
        }
    }
}

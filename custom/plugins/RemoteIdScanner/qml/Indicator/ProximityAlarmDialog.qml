import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The proximity alarm and the operator's own aircraft.
Dialog {
    id: root
    objectName: "ridAlarmDialog"
    property var settings: null
    title: qsTr("Proximity Alarm")
    modal: true
    standardButtons: Dialog.Close
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.8 : 600, ScreenTools.defaultFontPixelWidth * 70)

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    onOpened: distanceField.text = settings ? String(settings.alarmDis) : ""

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultFontPixelHeight / 3

        Label {
            objectName: "ridAlarmExplanation"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "    " + qsTr("With this feature turned on, the system will automatically emit a drip drip drip alarm sound when other drones get too close to my drone.")
        }
        Switch {
            objectName: "ridAlarmSwitch"
            text: qsTr("Proximity Alarm")
            checked: root.settings !== null && root.settings.closeDisAlarmEnabled
            onToggled: if (root.settings) root.settings.closeDisAlarmEnabled = checked
        }
        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            Label { text: qsTr("Alarm distance") }
            TextField {
                id: distanceField
                objectName: "ridAlarmDistance"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
                validator: IntValidator { bottom: 0; top: 2147483647 }
                inputMethodHints: Qt.ImhDigitsOnly
                onEditingFinished: {
                    if (root.settings && text !== "") {
                        root.settings.alarmDis = parseInt(text)
                    }
                }
            }
            Label { text: qsTr("m") }
            Label {
                objectName: "ridAlarmDistanceInvalid"
                visible: distanceField.text === ""
                text: qsTr("Invalid")
                color: "red"
            }
        }

        Label { text: qsTr("My vehicles"); font.bold: true }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "    " + qsTr("Adding my drone ID will prevent my remote ID signal from being misinterpreted as another drone and sounding an alarm. Also, this drone will no longer be shown in the map.")
        }
        ListView {
            id: myList
            objectName: "ridMyVehicleList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, ScreenTools.defaultFontPixelHeight * 10)
            clip: true
            readonly property var connected: root.settings ? root.settings.myConnectedUAVs : []
            readonly property var mine: root.settings ? root.settings.myUAVs : []
            model: connected.length + mine.length
            delegate: RowLayout {
                required property int index
                readonly property bool isConnected: index < myList.connected.length
                readonly property string uavId: isConnected ? myList.connected[index]
                                                            : myList.mine[index - myList.connected.length]
                objectName: "ridMyVehicleRow"
                width: myList.width
                Label {
                    textFormat: Text.PlainText
                    objectName: "ridMyVehicleId"
                    text: parent.uavId
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                Button {
                    objectName: "ridMyVehicleDelete"
                    visible: !parent.isConnected
                    text: qsTr("Delete")
                    onClicked: if (root.settings) root.settings.removeOneMyUAV(parent.uavId)
                }
            }
        }
        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            TextField {
                id: newIdField
                objectName: "ridMyVehicleNew"
                Layout.fillWidth: true
                placeholderText: qsTr("Remote ID")
            }
            Button {
                objectName: "ridMyVehicleAdd"
                text: qsTr("Add")
                onClicked: {
                    var id = newIdField.text.trim()
                    if (root.settings && id !== "") {
                        root.settings.appendMyUAV(id)
                    }
                    newIdField.text = ""
                }
            }
        }
    }
}

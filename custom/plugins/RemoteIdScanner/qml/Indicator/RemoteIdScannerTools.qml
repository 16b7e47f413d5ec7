import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "../RemoteIdFormat.js" as Format

// The scanner view's tool column: one button per received aircraft, the removal and start/stop buttons, the
// transport and map toggles, and the buttons of the timing and own-aircraft dialogs.
ColumnLayout {
    id: root
    objectName: "remoteIdScannerTools"
    property var manager: null
    property var settings: null
    readonly property alias timingDialog: timingDialog
    readonly property alias alarmDialog: alarmDialog
    readonly property real buttonSize: ScreenTools.defaultFontPixelHeight * 3

    /// The width the column needs: two tool buttons side by side.
    readonly property real columnWidth: buttonSize * 2 + ScreenTools.defaultFontPixelWidth

    spacing: ScreenTools.defaultFontPixelHeight / 3

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ListView {
        id: recordList
        objectName: "ridRecordList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        implicitWidth: root.columnWidth
        clip: true
        spacing: ScreenTools.defaultFontPixelHeight / 4
        model: root.manager ? root.manager.openDroneIDList : null
        delegate: AbstractButton {
            id: recordButton
            objectName: "ridRecordButton"
            required property int index
            required property var object
            readonly property bool isActive: root.manager !== null && root.manager.activeOpenDroneIDIndex === index
            width: recordList.width
            height: root.buttonSize
            text: Format.positionLabel(index)
            onClicked: root.manager.activeOpenDroneIDIndex = index

            background: Rectangle {
                objectName: "ridRecordFrame"
                color: recordButton.isActive ? zvtPal.buttonHighlight : zvtPal.windowShade
                border.color: recordButton.isActive ? zvtPal.text : "transparent"
                border.width: recordButton.isActive ? 2 : 0
                radius: 4
            }
            contentItem: RowLayout {
                spacing: ScreenTools.defaultFontPixelWidth / 2
                Image {
                    id: statusIcon
                    objectName: "ridRecordIcon"
                    Layout.preferredWidth: root.buttonSize * 0.6
                    Layout.preferredHeight: root.buttonSize * 0.6
                    sourceSize.width: width
                    sourceSize.height: height
                    source: recordButton.object ? recordButton.object.statusIconSource : ""
                    fillMode: Image.PreserveAspectFit
                    SequentialAnimation on opacity {
                        running: recordButton.object !== null && recordButton.object.flashing
                        loops: Animation.Infinite
                        onRunningChanged: if (!running) statusIcon.opacity = 1
                        NumberAnimation { to: 0; duration: 1000 }
                        NumberAnimation { to: 1; duration: 1000 }
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "ridRecordLabel"
                    text: recordButton.text
                    color: recordButton.isActive ? zvtPal.buttonHighlightText : zvtPal.text
                    font.bold: true
                    Layout.fillWidth: true
                }
                Image {
                    objectName: "ridRecordMyMark"
                    visible: recordButton.object !== null && recordButton.object.isMy
                    source: "qrc:/Plugins/RemoteIdScanner/img/image_my_uav.svg"
                    sourceSize.height: ScreenTools.defaultFontPixelHeight
                    fillMode: Image.PreserveAspectFit
                }
            }
        }
    }

    component ToolImageButton: AbstractButton {
        id: toolButton
        property string iconSource
        property string toolTipText
        Layout.preferredWidth: root.buttonSize
        Layout.preferredHeight: root.buttonSize
        hoverEnabled: true
        ToolTip.visible: hovered && toolTipText !== ""
        ToolTip.text: toolTipText
        background: Rectangle {
            color: toolButton.down ? zvtPal.buttonHighlight : zvtPal.button
            border.color: zvtPal.buttonBorder
            radius: 4
        }
        contentItem: Image {
            source: toolButton.iconSource
            sourceSize.width: root.buttonSize * 0.6
            sourceSize.height: root.buttonSize * 0.6
            fillMode: Image.PreserveAspectFit
        }
    }

    GridLayout {
        columns: 2
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4
        columnSpacing: ScreenTools.defaultFontPixelWidth / 2

        ToolImageButton {
            objectName: "ridRemoveAll"
            iconSource: "qrc:/Plugins/RemoteIdScanner/img/image_remove_all.png"
            toolTipText: qsTr("Remove all")
            onClicked: if (root.manager) root.manager.removeAll()
        }
        ToolImageButton {
            objectName: "ridRemoveOld"
            iconSource: "qrc:/Plugins/RemoteIdScanner/img/image_remove_one.png"
            toolTipText: qsTr("Remove old")
            onClicked: if (root.manager) root.manager.removeOld()
        }
        ToolImageButton {
            objectName: "ridBluetoothToggle"
            readonly property bool on: root.settings !== null && root.settings.bluetoothEnabled
            iconSource: on ? "qrc:/Plugins/RemoteIdScanner/img/image_bluetooth_on.svg"
                           : "qrc:/Plugins/RemoteIdScanner/img/image_bluetooth_off.svg"
            toolTipText: qsTr("Bluetooth")
            onClicked: if (root.settings) root.settings.bluetoothEnabled = !root.settings.bluetoothEnabled
        }
        ToolImageButton {
            objectName: "ridWifiToggle"
            readonly property bool on: root.settings !== null && root.settings.wifiBeaconEnabled
            iconSource: on ? "qrc:/Plugins/RemoteIdScanner/img/image_wifi_on.svg"
                           : "qrc:/Plugins/RemoteIdScanner/img/image_wifi_off.svg"
            toolTipText: qsTr("WiFi")
            onClicked: {
                if (root.settings) {
                    var value = !root.settings.wifiBeaconEnabled
                    root.settings.wifiBeaconEnabled = value
                    root.settings.wifiNaNEnabled = value
                }
            }
        }
        ToolImageButton {
            objectName: "ridMapToggle"
            readonly property bool on: root.settings !== null && root.settings.showAtMapEnabled
            iconSource: on ? "qrc:/Plugins/RemoteIdScanner/img/image_map_on.svg"
                           : "qrc:/Plugins/RemoteIdScanner/img/image_map_off.svg"
            toolTipText: qsTr("Map")
            onClicked: if (root.settings) root.settings.showAtMapEnabled = !root.settings.showAtMapEnabled
        }
        ToolImageButton {
            objectName: "ridTimingButton"
            iconSource: "qrc:/Plugins/RemoteIdScanner/img/image_timing.svg"
            toolTipText: qsTr("Scanner timing")
            onClicked: timingDialog.open()
        }
        ToolImageButton {
            objectName: "ridMyVehiclesButton"
            iconSource: "qrc:/Plugins/RemoteIdScanner/img/image_my_uav.svg"
            toolTipText: qsTr("Proximity Alarm")
            onClicked: alarmDialog.open()
        }
    }

    Button {
        objectName: "ridStartStop"
        Layout.fillWidth: true
        text: root.manager && root.manager.running ? qsTr("Stop") : qsTr("Start")
        onClicked: {
            if (!root.manager) {
                return
            }
            if (root.manager.running) {
                root.manager.stop()
            } else {
                root.manager.start()
            }
        }
    }

    ScannerTimingDialog {
        id: timingDialog
        settings: root.settings
    }

    ProximityAlarmDialog {
        id: alarmDialog
        settings: root.settings
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../Controls"

// Settings of a Bluetooth link: the chosen device, found with a scan pop-up.
ColumnLayout {
    id: root
    spacing: 6

    /// The configuration being edited (the edit copy handed out by the link manager).
    property var subEditConfig: null
    /// The last discovery error; cleared when a scan starts.
    property string scanError: ""

    function _startScan() {
        scanError = ""
        subEditConfig.startScan()
    }

    function _chooseDevice(name) {
        subEditConfig.setDevice(name)
        if (subEditConfig.scanning) {
            subEditConfig.stopScan()
        }
    }

    Connections {
        target: root.subEditConfig
        ignoreUnknownSignals: true
        function onErrorOccurred(errorString) { root.scanError = errorString }
    }

    GridLayout {
        columns: 2
        columnSpacing: 10
        Layout.fillWidth: true

        Label { text: qsTr("Device") }
        RowLayout {
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                objectName: "deviceNameLabel"
                Layout.fillWidth: true
                text: root.subEditConfig ? root.subEditConfig.deviceName : ""
            }
            Button {
                objectName: "scanButton"
                text: qsTr("Scan")
                enabled: root.subEditConfig ? !root.subEditConfig.scanning : false
                onClicked: {
                    scanPopup.open()
                    root._startScan()
                }
            }
        }

        Label { text: qsTr("Address") }
        Label {
            textFormat: Text.PlainText
            objectName: "addressLabel"
            Layout.fillWidth: true
            text: root.subEditConfig ? root.subEditConfig.address : ""
        }

        Label { text: qsTr("Name") }
        TextField {
            objectName: "nameField"
            Layout.fillWidth: true
            text: root.subEditConfig ? root.subEditConfig.name : ""
            onTextEdited: if (root.subEditConfig) root.subEditConfig.name = text
        }
    }

    Switch {
        objectName: "autoConnectSwitch"
        text: qsTr("Automatically Connect")
        checked: root.subEditConfig ? root.subEditConfig.autoConnect : false
        onToggled: if (root.subEditConfig) root.subEditConfig.autoConnect = checked
    }

    Button {
        id: moreButton
        objectName: "moreButton"
        text: qsTr("More")
        checkable: true
    }

    ColumnLayout {
        visible: moreButton.checked

        Switch {
            objectName: "highLatencySwitch"
            text: qsTr("High Latency")
            checked: root.subEditConfig ? root.subEditConfig.highLatency : false
            onToggled: if (root.subEditConfig) root.subEditConfig.highLatency = checked
        }
    }

    Popup {
        id: scanPopup
        objectName: "scanPopup"
        modal: true
        focus: true
        padding: 10
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: {
            if (root.subEditConfig && root.subEditConfig.scanning) {
                root.subEditConfig.stopScan()
            }
        }

        ColumnLayout {
            spacing: 6

            Label {
                textFormat: Text.PlainText
                objectName: "scanStatusLabel"
                text: root.scanError !== "" ? root.scanError : qsTr("Please click to select")
                color: root.scanError !== "" ? "red" : palette.windowText
            }

            Button {
                objectName: "scanStopButton"
                text: root.subEditConfig && root.subEditConfig.scanning ? qsTr("Stop") : qsTr("Scan")
                onClicked: {
                    if (root.subEditConfig.scanning) {
                        root.subEditConfig.stopScan()
                    } else {
                        root._startScan()
                    }
                }
            }

            Repeater {
                model: root.subEditConfig ? root.subEditConfig.nameList : []

                PlainButton {
                    required property string modelData
                    objectName: "deviceButton_" + modelData
                    Layout.fillWidth: true
                    text: modelData
                    onClicked: {
                        root._chooseDevice(modelData)
                        scanPopup.close()
                    }
                }
            }
        }
    }
}

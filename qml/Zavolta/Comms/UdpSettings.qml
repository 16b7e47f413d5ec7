import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Settings of a UDP link. Every control writes straight into the configuration being edited; a port that is not
// one is refused with the reason where it is typed, and saveSettings() refuses the edit while it stands.
ColumnLayout {
    id: root
    spacing: 6

    /// The configuration being edited (the edit copy handed out by the link manager).
    property var subEditConfig: null
    /// Why the typed port is refused; empty while it is a port.
    readonly property string portError: portRefusal(portField.text)
    /// Why the last saveSettings() refused the edit; empty after one that passed.
    property string errorText: ""

    /// Why this text is not a port; empty when it is one.
    function portRefusal(text) {
        return /^[0-9]+$/.test(text) && parseInt(text, 10) <= 65535 ? ""
               : qsTr("Invalid port: \"%1\". A port is a whole number from 0 to 65535.").arg(text)
    }

    /// False, with the reason, while the typed port is not a port (the configuration keeps its last port).
    function saveSettings() {
        errorText = portRefusal(portField.text)
        return errorText === ""
    }

    GridLayout {
        columns: 2
        columnSpacing: 10
        Layout.fillWidth: true

        Label { text: qsTr("Port") }
        TextField {
            id: portField
            objectName: "portField"
            Layout.fillWidth: true
            text: root.subEditConfig ? root.subEditConfig.localPort.toString() : ""
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 0; top: 65535 }
            // Text that is no port (empty, letters, out of range) is not written: the reason shows below.
            onTextChanged: {
                if (root.subEditConfig && root.portRefusal(text) === "") {
                    root.subEditConfig.localPort = parseInt(text, 10)
                }
            }
        }

        Item { visible: portErrorLabel.visible; Layout.preferredWidth: 1 }
        Label {
            id: portErrorLabel
            objectName: "portErrorLabel"
            Layout.fillWidth: true
            visible: root.portError !== ""
            text: root.portError
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: "red"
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
        // The configuration takes the auto-connect port when switched; the port the user typed stays.
        onToggled: {
            if (!root.subEditConfig) {
                return
            }
            var typed = root.portRefusal(portField.text) === "" ? parseInt(portField.text, 10) : -1
            root.subEditConfig.autoConnect = checked
            if (typed >= 0) {
                root.subEditConfig.localPort = typed
            }
        }
    }

    Label {
        objectName: "udpAutoConnectNote"
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: qsTr("Note: For best perfomance, please disable AutoConnect to UDP devices on the Auto Connect page.")
    }

    Button {
        id: moreButton
        objectName: "moreButton"
        text: qsTr("More")
        checkable: true
    }

    ColumnLayout {
        visible: moreButton.checked
        Layout.fillWidth: true

        Label { text: qsTr("Server Addresses (optional)") }

        Repeater {
            objectName: "hostRepeater"
            model: root.subEditConfig ? root.subEditConfig.hostList : []

            RowLayout {
                required property string modelData
                Layout.fillWidth: true

                Label {
                    textFormat: Text.PlainText
                    text: modelData
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "removeButton_" + modelData
                    text: qsTr("Remove")
                    onClicked: root.subEditConfig.removeHost(modelData)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true

            TextField {
                id: hostField
                objectName: "hostField"
                Layout.fillWidth: true
                placeholderText: qsTr("Example: 127.0.0.1:14550")
            }
            Button {
                id: addServerButton
                objectName: "addServerButton"
                text: qsTr("Add Server")
                enabled: hostField.text !== ""
                /// The text last given, put back into the field when the host is refused.
                property string _lastHost: ""
                onClicked: {
                    _lastHost = hostField.text
                    root.subEditConfig.addHost(hostField.text)
                    hostField.text = ""
                }
                Connections {
                    target: root.subEditConfig
                    ignoreUnknownSignals: true
                    function onHostErrorChanged() {
                        if (root.subEditConfig.hostError !== "" && hostField.text === "") {
                            hostField.text = addServerButton._lastHost
                        }
                    }
                }
            }
        }

        // A host the configuration refused, shown until the next one is given.
        Label {
            textFormat: Text.PlainText
            objectName: "hostErrorLabel"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: text !== ""
            text: root.subEditConfig ? root.subEditConfig.hostError : ""
            color: "red"
        }

        Switch {
            objectName: "highLatencySwitch"
            text: qsTr("High Latency")
            checked: root.subEditConfig ? root.subEditConfig.highLatency : false
            onToggled: if (root.subEditConfig) root.subEditConfig.highLatency = checked
        }
    }
}

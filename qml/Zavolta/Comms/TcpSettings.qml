import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Settings of a TCP link. Address and port reach the configuration only through saveSettings().
ColumnLayout {
    id: root
    spacing: 6

    /// The configuration being edited (the edit copy handed out by the link manager).
    property var subEditConfig: null
    /// Why the last saveSettings() refused to store the fields; empty after a successful save.
    property string errorText: ""

    /// Writes host and port into the configuration. Returns false, and writes nothing, when the port is not
    /// 1-65535 or the configuration refuses the host.
    function saveSettings() {
        if (!subEditConfig) {
            return false
        }
        const port = Number(portField.text.trim())
        if (!Number.isInteger(port) || port < 1 || port > 65535) {
            errorText = qsTr("Invalid port: %1").arg(portField.text)
            return false
        }
        subEditConfig.host = hostField.text.trim()
        if (subEditConfig.hostError !== "") {
            errorText = subEditConfig.hostError
            return false
        }
        errorText = ""
        subEditConfig.port = port
        return true
    }

    GridLayout {
        columns: 2
        columnSpacing: 10
        Layout.fillWidth: true

        Label { text: qsTr("Server Address") }
        TextField {
            id: hostField
            objectName: "hostField"
            Layout.fillWidth: true
            text: root.subEditConfig ? root.subEditConfig.host : ""
            rightPadding: localButton.width + 8

            Button {
                id: localButton
                objectName: "localButton"
                text: qsTr("local")
                flat: true
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height - 4
                onClicked: hostField.text = "127.0.0.1"
            }
        }

        Label { text: qsTr("Port") }
        TextField {
            id: portField
            objectName: "portField"
            Layout.fillWidth: true
            text: root.subEditConfig ? root.subEditConfig.port.toString() : ""
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 1; top: 65535 }
        }

        Label { text: qsTr("Name") }
        TextField {
            id: nameField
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

    Label {
        textFormat: Text.PlainText
        objectName: "errorLabel"
        visible: root.errorText !== ""
        text: root.errorText
        color: "red"
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../Controls"

// Settings of a serial link. Every control writes straight into the configuration being edited.
ColumnLayout {
    id: root
    spacing: 6

    /// The configuration being edited (the edit copy handed out by the link manager).
    property var subEditConfig: null
    /// The link manager: serialPorts, serialPortStrings and serialBaudRates.
    property var linkManager: null

    readonly property var _parityValues: [0, 2, 3]

    /// Port entries: the manager's display strings, then the configuration's own port when the manager has not listed it.
    property var _portEntries: []
    property bool _portsAvailable: false

    function _rebuildPorts() {
        const ports = linkManager ? linkManager.serialPorts : []
        const strings = linkManager ? linkManager.serialPortStrings : []
        _portsAvailable = ports.length > 0
        if (!_portsAvailable) {
            _portEntries = [qsTr("None Available")]
            portCombo.currentIndex = 0
            return
        }
        const entries = []
        for (let i = 0; i < ports.length; i++) {
            entries.push(i < strings.length ? strings[i] : ports[i])
        }
        let index = -1
        if (subEditConfig) {
            if (subEditConfig.portDisplayName === "" && subEditConfig.portName === "") {
                subEditConfig.portName = ports[0]
            }
            index = ports.indexOf(subEditConfig.portName)
            if (index < 0 && subEditConfig.portName !== "") {
                entries.push(subEditConfig.portName)
                index = entries.length - 1
            }
        }
        _portEntries = entries
        portCombo.currentIndex = index < 0 ? 0 : index
    }

    function _selectPort(index) {
        if (!subEditConfig || !_portsAvailable || index < 0) {
            return
        }
        const ports = linkManager.serialPorts
        subEditConfig.portName = index < ports.length ? ports[index] : _portEntries[index]
    }

    function _selectBaud() {
        const baud = subEditConfig ? subEditConfig.baud : 57600
        const index = baudCombo.find(baud.toString())
        if (index < 0 && baudCombo.count > 0) {
            console.warn("Baud rate name not in combo box", baud)
        }
        baudCombo.currentIndex = index
    }

    function _selectParity() {
        const parity = subEditConfig ? subEditConfig.parity : 0
        const index = _parityValues.indexOf(parity)
        if (index < 0) {
            console.warn("Unknown parity", parity)
        }
        parityCombo.currentIndex = index
    }

    Component.onCompleted: {
        _rebuildPorts()
        _selectBaud()
        _selectParity()
    }
    onSubEditConfigChanged: {
        _rebuildPorts()
        _selectBaud()
        _selectParity()
    }
    onLinkManagerChanged: {
        _rebuildPorts()
        _selectBaud()
    }

    Connections {
        target: root.linkManager
        ignoreUnknownSignals: true
        function onCommPortStringsChanged() { root._rebuildPorts() }
        function onCommPortsChanged() { root._rebuildPorts() }
    }

    GridLayout {
        columns: 2
        columnSpacing: 10
        Layout.fillWidth: true

        Label { text: qsTr("Serial Port") }
        PlainComboBox {
            id: portCombo
            objectName: "portCombo"
            Layout.fillWidth: true
            model: root._portEntries
            enabled: root._portsAvailable
            onActivated: (index) => root._selectPort(index)
        }

        Label { text: qsTr("Baud Rate") }
        ComboBox {
            id: baudCombo
            objectName: "baudCombo"
            Layout.fillWidth: true
            model: root.linkManager ? root.linkManager.serialBaudRates : []
            onActivated: (index) => {
                if (root.subEditConfig && index >= 0) {
                    root.subEditConfig.baud = parseInt(textAt(index), 10)
                }
            }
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

    GridLayout {
        columns: 2
        columnSpacing: 10
        visible: moreButton.checked
        Layout.fillWidth: true

        Switch {
            objectName: "flowControlSwitch"
            Layout.columnSpan: 2
            text: qsTr("Enable Flow Control")
            checked: root.subEditConfig ? root.subEditConfig.flowControl !== 0 : false
            onToggled: if (root.subEditConfig) root.subEditConfig.flowControl = checked ? 1 : 0
        }

        Label { text: qsTr("Parity") }
        ComboBox {
            id: parityCombo
            objectName: "parityCombo"
            Layout.fillWidth: true
            model: [qsTr("None"), qsTr("Even"), qsTr("Odd")]
            onActivated: (index) => {
                if (root.subEditConfig && index >= 0) {
                    root.subEditConfig.parity = root._parityValues[index]
                }
            }
        }

        Label { text: qsTr("Data Bits") }
        ComboBox {
            id: dataBitsCombo
            objectName: "dataBitsCombo"
            Layout.fillWidth: true
            model: ["5", "6", "7", "8"]
            currentIndex: root.subEditConfig ? Math.max(0, root.subEditConfig.dataBits - 5) : 3
            onActivated: (index) => {
                if (root.subEditConfig && index >= 0) {
                    root.subEditConfig.dataBits = index + 5
                }
            }
        }

        Label { text: qsTr("Stop Bits") }
        ComboBox {
            id: stopBitsCombo
            objectName: "stopBitsCombo"
            Layout.fillWidth: true
            model: ["1", "2"]
            currentIndex: root.subEditConfig && root.subEditConfig.stopBits === 2 ? 1 : 0
            onActivated: (index) => {
                if (root.subEditConfig && index >= 0) {
                    root.subEditConfig.stopBits = index + 1
                }
            }
        }

        Switch {
            objectName: "highLatencySwitch"
            Layout.columnSpan: 2
            text: qsTr("High Latency")
            checked: root.subEditConfig ? root.subEditConfig.highLatency : false
            onToggled: if (root.subEditConfig) root.subEditConfig.highLatency = checked
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The saved communication links: connect or disconnect each, add, edit and delete them. Edits are made on the
// link manager's edit copy (or a new configuration) and reach the saved list only when accepted.
ScrollView {
    id: root
    objectName: "linksPage"
    clip: true
    contentWidth: availableWidth
    property string title: qsTr("Comm Links")

    readonly property var linkManager: Zavolta.linkManager
    /// The listed configuration being edited; null while adding a new one.
    property var originalConfig: null
    /// The configuration the editor shows: the edit copy or the new configuration; null when no editor is open.
    property var editConfig: null
    property string editorError: ""

    /// A name no listed link has yet: "<type> Link", then "<type> Link 2", ...
    function _proposedName(type) {
        var base = qsTr("%1 Link").arg(linkManager.linkTypeStrings[type])
        var name = base
        for (var n = 2; _nameTaken(name, null); n++) {
            name = base + " " + n
        }
        return name
    }

    function _nameTaken(name, except) {
        var configs = linkManager.linkConfigurations
        for (var i = 0; i < configs.count; i++) {
            var config = configs.get(i)
            if (config !== except && !config.dynamic && config.name === name) {
                return true
            }
        }
        return false
    }

    readonly property var autoConnectSettings: Zavolta.settingsManager ? Zavolta.settingsManager.autoConnectSettings : null

    /// A new configuration of this type under a name of its own; a UDP link starts at the usual listening port.
    function _newConfiguration(type, name) {
        var config = linkManager.createConfiguration(type, name)
        if (config && type === 1 && autoConnectSettings) {
            config.localPort = autoConnectSettings.udpListenPort.rawValue
        }
        return config
    }

    function startAdd(type) {
        cancelEdit()
        originalConfig = null
        editorError = ""
        editConfig = _newConfiguration(type, _proposedName(type))
    }

    /// Where a configuration leads: its device, address and port, or file.
    function linkDetails(config) {
        switch (config.linkType) {
        case 0:
            return config.portDisplayName !== "" ? config.portDisplayName : config.portName
        case 1:
            var text = qsTr("port %1").arg(config.localPort)
            return config.hostList.length > 0 ? text + ", " + config.hostList.join(", ") : text
        case 2:
            return config.host + ":" + config.port
        case 3:
            return config.deviceName
        case 4:
            return config.filename
        }
        return ""
    }

    function startEdit(config) {
        cancelEdit()
        editorError = ""
        originalConfig = config
        editConfig = linkManager.startConfigurationEditing(config)
    }

    /// A new configuration of another type replaces the one being added; its name goes with it when the user
    /// gave one.
    function changeNewType(type) {
        if (!editConfig || originalConfig || editConfig.linkType === type) {
            return
        }
        var oldName = editConfig.name
        var proposed = oldName === _proposedName(editConfig.linkType)
        linkManager.cancelConfigurationEditing(editConfig)
        editConfig = _newConfiguration(type, proposed ? _proposedName(type) : oldName)
    }

    function cancelEdit() {
        if (editConfig) {
            var config = editConfig
            editConfig = null
            originalConfig = null
            linkManager.cancelConfigurationEditing(config)
        }
        editorError = ""
    }

    /// Stores the edit; false, with the reason shown and nothing stored, when the page or the name refuses it.
    function acceptEdit() {
        if (!editConfig) {
            return false
        }
        var name = editConfig.name.trim()
        if (name === "") {
            editorError = qsTr("A link needs a name.")
            return false
        }
        if (_nameTaken(name, originalConfig)) {
            editorError = qsTr("A link named \"%1\" exists already.").arg(name)
            return false
        }
        var page = settingsLoader.item
        if (page && typeof page.saveSettings === "function" && !page.saveSettings()) {
            editorError = page.errorText !== undefined && page.errorText !== "" ? page.errorText : qsTr("Invalid settings")
            return false
        }
        editConfig.name = name
        var config = editConfig
        var original = originalConfig
        editConfig = null
        originalConfig = null
        editorError = ""
        if (original) {
            linkManager.endConfigurationEditing(original, config)
        } else {
            linkManager.endCreateConfiguration(config)
        }
        return true
    }

    Component.onDestruction: cancelEdit()

    ZvtPalette { id: zvtPal }

    ColumnLayout {
        width: root.availableWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label { textFormat: Text.PlainText; text: root.title; font.pointSize: ScreenTools.largeFontPointSize; font.bold: true; color: zvtPal.text }

        // ---- What the station connects to by itself
        Label {
            visible: root.editConfig === null && root.autoConnectSettings !== null
            text: qsTr("AutoConnect")
            font.bold: true
            color: zvtPal.text
        }
        Flow {
            objectName: "autoConnectSwitches"
            visible: root.editConfig === null && root.autoConnectSettings !== null
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2
            Repeater {
                model: root.autoConnectSettings ? [
                    { text: qsTr("Pixhawk"), fact: root.autoConnectSettings.autoConnectPixhawk },
                    { text: qsTr("SiK Radio"), fact: root.autoConnectSettings.autoConnectSiKRadio },
                    { text: qsTr("LibrePilot"), fact: root.autoConnectSettings.autoConnectLibrePilot },
                    { text: qsTr("UDP"), fact: root.autoConnectSettings.autoConnectUDP },
                    { text: qsTr("Zero-Conf"), fact: root.autoConnectSettings.autoConnectZeroConf },
                    { text: qsTr("RTK"), fact: root.autoConnectSettings.autoConnectRTKGPS }
                ] : []
                delegate: Switch {
                    required property var modelData
                    objectName: "autoConnectSwitch_" + modelData.fact.name
                    visible: modelData.fact.visible
                    text: modelData.text
                    checked: modelData.fact.value === true
                    onToggled: modelData.fact.value = checked
                }
            }
        }

        // ---- The list
        ColumnLayout {
            objectName: "linkList"
            visible: root.editConfig === null
            Layout.fillWidth: true

            Label {
                visible: linkRepeater.count === 0
                text: qsTr("No links are configured.")
                color: zvtPal.text
            }
            Repeater {
                id: linkRepeater
                model: root.linkManager ? root.linkManager.linkConfigurations : null
                // The saved links, and the ones the station made itself while they are open.
                delegate: RowLayout {
                    id: linkRow
                    required property var object
                    objectName: "linkRow_" + object.name
                    visible: !object.dynamic || object.link !== null
                    /// Whether the live link is connected; followed through its signals.
                    property bool connected: object.link ? object.link.isConnected() : false
                    Connections {
                        target: linkRow.object.link
                        function onConnected() { linkRow.connected = true }
                        function onDisconnected() { linkRow.connected = false }
                    }
                    Connections {
                        target: linkRow.object
                        function onLinkChanged() { linkRow.connected = linkRow.object.link ? linkRow.object.link.isConnected() : false }
                    }
                    Label {
                        text: object.name
                        textFormat: Text.PlainText
                        color: zvtPal.text
                        elide: Text.ElideRight
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: root.linkManager.linkTypeStrings[object.linkType]
                        color: zvtPal.text
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 9
                    }
                    Label {
                        objectName: "linkDetails"
                        text: root.linkDetails(object)
                        textFormat: Text.PlainText
                        color: zvtPal.text
                        elide: Text.ElideMiddle
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "linkState"
                        text: linkRow.connected ? qsTr("Connected") : qsTr("Not connected")
                        color: linkRow.connected ? zvtPal.colorGreen : zvtPal.text
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
                    }
                    Label {
                        visible: object.dynamic
                        text: qsTr("made automatically")
                        color: zvtPal.text
                        opacity: 0.7
                    }
                    Button {
                        objectName: "connectLink_" + object.name
                        visible: !object.dynamic
                        text: object.link ? qsTr("Disconnect") : qsTr("Connect")
                        onClicked: object.link ? object.link.disconnect() : root.linkManager.createConnectedLink(object)
                    }
                    Button {
                        objectName: "editLink_" + object.name
                        visible: !object.dynamic
                        text: qsTr("Edit")
                        onClicked: root.startEdit(object)
                    }
                    Button {
                        objectName: "deleteLink_" + object.name
                        visible: !object.dynamic
                        text: qsTr("Delete")
                        onClicked: {
                            deleteDialog.config = object
                            deleteDialog.open()
                        }
                    }
                }
            }
            RowLayout {
                Label { text: qsTr("New link"); color: zvtPal.text }
                ComboBox {
                    id: newTypeCombo
                    objectName: "newLinkType"
                    model: root.linkManager ? root.linkManager.linkTypeStrings : []
                    currentIndex: 1
                }
                Button {
                    objectName: "addLinkButton"
                    text: qsTr("Add")
                    onClicked: root.startAdd(newTypeCombo.currentIndex)
                }
            }
        }

        // ---- The editor
        ColumnLayout {
            objectName: "linkEditor"
            visible: root.editConfig !== null
            Layout.fillWidth: true
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 80

            Label {
                textFormat: Text.PlainText
                text: root.originalConfig ? qsTr("Edit link \"%1\"").arg(root.originalConfig.name) : qsTr("New link")
                font.bold: true
                color: zvtPal.text
            }
            RowLayout {
                visible: root.originalConfig === null
                Label { text: qsTr("Type"); color: zvtPal.text }
                ComboBox {
                    objectName: "editorLinkType"
                    model: root.linkManager ? root.linkManager.linkTypeStrings : []
                    currentIndex: root.editConfig ? root.editConfig.linkType : 0
                    onActivated: function(index) { root.changeNewType(index) }
                }
            }
            Loader {
                id: settingsLoader
                objectName: "linkSettingsLoader"
                Layout.fillWidth: true
                source: root.editConfig ? "../Comms/" + root.editConfig.settingsURL : ""
                onLoaded: {
                    item.subEditConfig = Qt.binding(function() { return root.editConfig })
                    if (item.linkManager !== undefined) {
                        item.linkManager = root.linkManager
                    }
                    if (item.telemetryDirectory !== undefined && Zavolta.settingsManager) {
                        item.telemetryDirectory = Zavolta.settingsManager.appSettings.telemetrySavePath
                    }
                    // A page that asks for a file gets it from the station's file dialog.
                    if (item.browseRequested !== undefined) {
                        item.browseRequested.connect(function(title, nameFilters, folder) {
                            linkFileDialog.title = title
                            linkFileDialog.nameFilters = nameFilters
                            linkFileDialog.openIn(folder, "")
                        })
                    }
                }
            }
            Label {
                textFormat: Text.PlainText
                objectName: "linkEditorError"
                visible: root.editorError !== ""
                text: root.editorError
                color: zvtPal.colorRed
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RowLayout {
                Button {
                    objectName: "linkEditorOk"
                    text: qsTr("OK")
                    onClicked: root.acceptEdit()
                }
                Button {
                    objectName: "linkEditorCancel"
                    text: qsTr("Cancel")
                    onClicked: root.cancelEdit()
                }
            }
        }
    }

    ZvtFileDialog {
        id: linkFileDialog
        objectName: "linkFileDialog"
        onAccepted: if (settingsLoader.item && settingsLoader.item.selectLogFile) settingsLoader.item.selectLogFile(selectedPath)
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteLinkDialog"
        property var config: null
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Delete link")
        width: ScreenTools.defaultFontPixelWidth * 50
        Label {
            textFormat: Text.PlainText
            objectName: "deleteLinkText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: deleteDialog.config ? qsTr("Delete the link \"%1\"?").arg(deleteDialog.config.name) : ""
        }
        footer: DialogButtonBox {
            Button { objectName: "deleteLinkYes"; text: qsTr("Delete"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { objectName: "deleteLinkNo"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: {
            if (config) {
                root.linkManager.removeConfiguration(config)
            }
            config = null
        }
        onRejected: config = null
    }
}

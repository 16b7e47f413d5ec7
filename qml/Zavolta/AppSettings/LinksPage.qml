import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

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

    function startAdd(type) {
        cancelEdit()
        originalConfig = null
        editorError = ""
        editConfig = linkManager.createConfiguration(type, _proposedName(type))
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
        editConfig = linkManager.createConfiguration(type, proposed ? _proposedName(type) : oldName)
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

        Label { text: root.title; font.pointSize: ScreenTools.largeFontPointSize; font.bold: true; color: zvtPal.text }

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
                delegate: RowLayout {
                    required property var object
                    visible: !object.dynamic
                    Label {
                        text: object.name
                        color: zvtPal.text
                        elide: Text.ElideRight
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                    }
                    Label {
                        text: root.linkManager.linkTypeStrings[object.linkType]
                        color: zvtPal.text
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12
                    }
                    Button {
                        objectName: "connectLink_" + object.name
                        text: object.link ? qsTr("Disconnect") : qsTr("Connect")
                        onClicked: object.link ? object.link.disconnect() : root.linkManager.createConnectedLink(object)
                    }
                    Button {
                        objectName: "editLink_" + object.name
                        text: qsTr("Edit")
                        onClicked: root.startEdit(object)
                    }
                    Button {
                        objectName: "deleteLink_" + object.name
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
                }
            }
            Label {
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

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The parameter editor: the vehicle's parameters by category and group, a search with "modified only", the single
// parameter dialog, and the "Tools" menu (refresh, the resets, loading and saving parameter files). A page that
// brings its own resets hides the core's and adds its entries to the menu.
Item {
    id: root
    objectName: "parameterEditor"

    readonly property alias controller: controller
    readonly property alias toolsMenu: toolsMenu
    readonly property var vehicle: controller.vehicle
    /// The core's two reset entries of the "Tools" menu.
    property bool coreResetItems: true
    readonly property string fileExtension: Zavolta.parameterFileExtension
    /// The name filters of the load and save dialogs.
    property var fileFilters: [qsTr("Parameter Files (*.%1)").arg(fileExtension), qsTr("All Files (*)")]
    /// Where parameter files are saved and loaded from.
    readonly property string saveFolder: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings.parameterSavePath : ""

    function editFact(fact) {
        editDialog.fact = fact
        editDialog.open()
    }
    function loadFile(path) {
        if (controller.buildDiffFromFile(path)) {
            diffDialog.open()
        }
    }
    function saveFile(path) {
        controller.saveToFile(path)
    }

    ParameterEditorController { id: controller }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth / 2
        spacing: ScreenTools.defaultFontPixelHeight / 2

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth
            Label { text: qsTr("Search:"); color: zvtPal.text }
            TextField {
                id: searchField
                objectName: "paramSearch"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                onTextChanged: controller.searchText = text
            }
            Button {
                objectName: "paramSearchClear"
                text: qsTr("Clear")
                enabled: searchField.text !== ""
                onClicked: searchField.text = ""
            }
            CheckBox {
                objectName: "paramModifiedOnly"
                text: qsTr("Show modified only")
                checked: controller.showModifiedOnly
                onClicked: controller.showModifiedOnly = checked
            }
            Item { Layout.fillWidth: true }
            Button {
                id: toolsButton
                objectName: "paramTools"
                text: qsTr("Tools")
                onClicked: toolsMenu.popup(toolsButton, 0, toolsButton.height)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: ScreenTools.defaultFontPixelWidth

            ScrollView {
                Layout.fillHeight: true
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22
                clip: true
                ColumnLayout {
                    width: ScreenTools.defaultFontPixelWidth * 21
                    spacing: 2
                    Repeater {
                        model: controller.categories
                        delegate: ColumnLayout {
                            id: categoryColumn
                            required property var object
                            Layout.fillWidth: true
                            spacing: 2
                            PlainButton {
                                objectName: "paramCategory_" + categoryColumn.object.name
                                Layout.fillWidth: true
                                text: categoryColumn.object.name
                                font.bold: true
                                checkable: true
                                checked: controller.currentCategory === categoryColumn.object
                                onClicked: {
                                    searchField.text = ""
                                    controller.currentCategory = categoryColumn.object
                                }
                            }
                            Repeater {
                                model: controller.currentCategory === categoryColumn.object ? categoryColumn.object.groups : null
                                delegate: PlainButton {
                                    required property var object
                                    objectName: "paramGroup_" + object.name
                                    Layout.fillWidth: true
                                    Layout.leftMargin: ScreenTools.defaultFontPixelWidth * 2
                                    text: object.name
                                    flat: true
                                    checkable: true
                                    checked: controller.currentGroup === object
                                    onClicked: controller.currentGroup = object
                                }
                            }
                        }
                    }
                }
            }

            Rectangle { width: 1; Layout.fillHeight: true; color: zvtPal.text; opacity: 0.3 }

            ListView {
                id: parameterList
                objectName: "paramList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: controller.parameters
                ScrollBar.vertical: ScrollBar { }
                delegate: Rectangle {
                    id: row
                    required property var fact
                    required property int index
                    objectName: "paramRow_" + fact.name
                    width: parameterList.width
                    height: rowLayout.implicitHeight + ScreenTools.defaultFontPixelHeight / 3
                    color: index % 2 ? zvtPal.windowShade : "transparent"
                    RowLayout {
                        id: rowLayout
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        spacing: ScreenTools.defaultFontPixelWidth
                        Label {
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                            text: row.fact.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: !row.fact.defaultValueAvailable || row.fact.valueEqualsDefault ? zvtPal.text : zvtPal.colorOrange
                        }
                        Label {
                            objectName: "paramValue_" + row.fact.name
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22
                            text: row.fact.enumOrValueString + (row.fact.units !== "" ? " " + row.fact.units : "")
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: zvtPal.text
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.fact.shortDescription
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: zvtPal.text
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.editFact(row.fact)
                    }
                }
            }
        }
    }

    ZvtMenu {
        id: toolsMenu
        objectName: "paramToolsMenu"
        MenuItem {
            objectName: "paramRefresh"
            text: qsTr("Refresh")
            onTriggered: controller.refresh()
        }
        MenuItem {
            objectName: "paramResetDefaults"
            visible: root.coreResetItems
            height: visible ? implicitHeight : 0
            text: qsTr("Reset all to firmware's defaults")
            onTriggered: resetDialog.ask(false)
        }
        MenuItem {
            objectName: "paramResetVehicleConfig"
            visible: root.coreResetItems && !(root.vehicle && root.vehicle.apmFirmware)
            height: visible ? implicitHeight : 0
            text: qsTr("Reset to vehicle's configuration defaults")
            onTriggered: resetDialog.ask(true)
        }
        MenuSeparator { }
        MenuItem {
            objectName: "paramLoad"
            text: qsTr("Load from file...")
            onTriggered: loadFileDialog.openIn(root.saveFolder, "")
        }
        MenuItem {
            objectName: "paramSave"
            text: qsTr("Save to file...")
            onTriggered: saveFileDialog.openIn(root.saveFolder, "")
        }
    }

    Dialog {
        id: resetDialog
        objectName: "paramResetDialog"
        property bool vehicleConfig: false
        function ask(toVehicleConfig) {
            vehicleConfig = toVehicleConfig
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Reset All")
        width: Math.min(parent ? parent.width * 0.9 : 600, ScreenTools.defaultFontPixelWidth * 60)
        Label {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.WordWrap
            color: zvtPal.text
            text: resetDialog.vehicleConfig ? qsTr("Select Reset to reset all parameters to the vehicle's configuration defaults.")
                                            : qsTr("Select Reset to reset all parameters to their defaults.")
        }
        footer: DialogButtonBox {
            Button { text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: qsTr("Reset"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: resetDialog.vehicleConfig ? controller.resetAllToVehicleConfiguration() : controller.resetAllToDefaults()
    }

    ZvtFileDialog {
        id: loadFileDialog
        objectName: "paramLoadFileDialog"
        title: qsTr("Load Parameters")
        nameFilters: root.fileFilters
        onAccepted: root.loadFile(selectedPath)
    }

    ZvtFileDialog {
        id: saveFileDialog
        objectName: "paramSaveFileDialog"
        title: qsTr("Save Parameters")
        fileMode: saveFile
        nameFilters: root.fileFilters
        onAccepted: root.saveFile(selectedPath)
    }

    ParameterEditorDialog {
        id: editDialog
        vehicle: root.vehicle
    }

    ParameterDiffDialog {
        id: diffDialog
        controller: controller
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "qrc:/qml/Zavolta/PlanView"
import "qrc:/qml/Zavolta/Controls"
// The edition's own pieces beside this file (relative lookups resolve against the core path it replaces).
import "qrc:/Custom/qml/Zavolta/Controls"

// The edition's file panel: new plans from templates, the current plan, the vehicle and the plan library.
ColumnLayout {
    id: root
    objectName: "planLibraryPanel"
    spacing: ScreenTools.defaultFontPixelHeight / 2

    property var planView: null
    readonly property var controller: planView ? planView.planMasterController : null

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    // ---- Create Plan
    // Two choices, so the one in force is the one that reads as chosen.
    readonly property bool _overwrite: controller !== null && controller.createPlanOverwriteDefault
    /// The file a template would clear: the plan being edited, when it has one; "" when a new file is made.
    readonly property string _clearedFile: controller && (controller.planEditContext === 2
                                               || (controller.planEditContext === 1 && controller.currentPlanFile !== ""))
                                           ? controller.currentPlanFile.replace(/^.*[\\/]/, "") : ""
    RowLayout {
        Layout.fillWidth: true
        Label { text: qsTr("Create Plan"); font.bold: true; Layout.fillWidth: true }
        RadioButton {
            objectName: "createPlanNewFile"
            text: qsTr("New file")
            checked: !root._overwrite
            onClicked: root.controller.createPlanOverwriteDefault = false
        }
        RadioButton {
            objectName: "createPlanOverwrite"
            text: qsTr("Overwrite file")
            checked: root._overwrite
            onClicked: root.controller.createPlanOverwriteDefault = true
        }
    }
    Label {
        objectName: "createPlanTarget"
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        color: root._overwrite && root._clearedFile !== "" ? zvtPal.colorOrange : zvtPal.text
        text: root._overwrite && root._clearedFile !== ""
              ? qsTr("A template replaces all items of %1.").arg(root._clearedFile)
              : qsTr("A template starts a new plan file.")
    }
    GridLayout {
        columns: 4
        Layout.fillWidth: true
        Repeater {
            model: root.controller ? root.controller.planCreators : null
            delegate: Button {
                objectName: "planCreator_" + index
                Layout.fillWidth: true
                Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 5
                contentItem: ColumnLayout {
                    Image {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        source: object.imageResource
                        fillMode: Image.PreserveAspectCrop
                        clip: true
                    }
                    Label { textFormat: Text.PlainText; text: qsTranslate("PlanView", object.name); Layout.alignment: Qt.AlignHCenter; elide: Text.ElideRight }
                }
                onClicked: root.createFromTemplate(object)
            }
        }
    }

    function createFromTemplate(creator) {
        var overwrite = controller.createPlanOverwriteDefault
        var cleared = _clearedFile
        var create = function() {
            // A pattern goes where the map shows beside the panels.
            creator.createPlan(planView.freeMapCenter())
            controller.finalizeCreatePlanFromTemplate(overwrite)
        }
        if (!controller.containsItems) {
            create()
            return
        }
        planView.ask(qsTr("Create Plan"),
                     overwrite && cleared !== ""
                     ? qsTr("The current operation will clear all nodes in the schedule file. Do you want to continue?") + "\n\n" + cleared
                     : qsTr("Create a new plan file with this template. Current unsaved edits will be discarded. Continue?"),
                     qsTr("Yes"), qsTr("No"), "", function(accepted) { if (accepted) create() })
    }

    PlanCurrentPlanSection { planView: root.planView; Layout.fillWidth: true }
    PlanVehicleSection { planView: root.planView; Layout.fillWidth: true }

    // ---- Plan List
    RowLayout {
        Label { text: qsTr("Plan List"); font.bold: true; Layout.fillWidth: true }
        Button { objectName: "planImport"; text: qsTr("Import"); onClicked: importDialog.openIn(root.planView.missionFolder, "") }
        Button {
            objectName: "planListTypes"
            text: root.controller && root.controller.planListShowAllVehicleTypes ? qsTr("Current types") : qsTr("All types")
            onClicked: root.controller.planListShowAllVehicleTypes = !root.controller.planListShowAllVehicleTypes
        }
        Button {
            objectName: "planListMore"
            text: root.controller && root.controller.planListShowExpanded ? qsTr("Less") : qsTr("More")
            onClicked: root.controller.planListShowExpanded = !root.controller.planListShowExpanded
        }
    }
    GridLayout {
        objectName: "planListGrid"
        columns: 4
        columnSpacing: ScreenTools.defaultFontPixelWidth
        Layout.fillWidth: true
        Repeater {
            model: root.controller ? root.controller.planListModel : null
            delegate: PlanListCard {
                Layout.preferredWidth: (root.width - 3 * ScreenTools.defaultFontPixelWidth) / 4
                entry: object
                planView: root.planView
                onRenameRequested: renameDialog.openFor(object)
                onUploadRequested: uploadMenu.openFor(object)
            }
        }
    }

    ZvtFileDialog {
        id: importDialog
        objectName: "planImportDialog"
        title: qsTr("Import")
        fileMode: openFiles
        nameFilters: root.controller ? root.controller.loadNameFilters : []
        onAccepted: root.importFiles(selectedPaths)
    }

    function importFiles(paths) {
        var conflicts = controller.planImportCheckConflicts(paths)
        if (conflicts.length === 0) {
            controller.importPlanFiles(paths, false, false)
            return
        }
        importConflictDialog.paths = paths
        importConflictDialog.conflicts = conflicts
        importConflictDialog.open()
    }

    Dialog {
        id: importConflictDialog
        objectName: "planImportConflictDialog"
        title: qsTr("Import")
        modal: true
        anchors.centerIn: Overlay.overlay
        standardButtons: Dialog.Ok | Dialog.Cancel
        property var paths: []
        property var conflicts: []
        ColumnLayout {
            Label { textFormat: Text.PlainText; text: importConflictDialog.conflicts.join("\n"); wrapMode: Text.WordWrap }
            CheckBox { id: overwriteAll; objectName: "importOverwriteAll"; text: qsTr("Overwrite all duplicates") }
            CheckBox { id: autoRename; objectName: "importAutoRename"; text: qsTr("Auto-rename,Append (2), (3) at the end") }
        }
        onAccepted: root.controller.importPlanFiles(paths, overwriteAll.checked, autoRename.checked)
    }

    Dialog {
        id: renameDialog
        objectName: "planRenameDialog"
        title: qsTr("Rename the File")
        modal: true
        anchors.centerIn: Overlay.overlay
        property var entry: null
        function openFor(entry) {
            renameDialog.entry = entry
            renameField.text = entry.displayName
            renameWarning.visible = false
            open()
        }
        ColumnLayout {
            TextField { id: renameField; objectName: "planRenameField"; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
            Label {
                id: renameWarning
                objectName: "planRenameWarning"
                visible: false
                text: qsTr("File name conflict")
                textFormat: Text.PlainText
                color: zvtPal.colorRed
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "planRenameOk"
                text: qsTr("Ok")
                onClicked: {
                    var name = renameField.text.trim()
                    if (name === "") return
                    if (name.startsWith(".")) {
                        renameWarning.text = root.controller.hiddenNameRefusal
                        renameWarning.visible = true
                    } else if (root.controller.renamePlanFile(renameDialog.entry.filePath, name)) {
                        renameDialog.close()
                    } else {
                        renameWarning.text = qsTr("File name conflict")
                        renameWarning.visible = true
                    }
                }
            }
            Button { text: qsTr("Cancel"); onClicked: renameDialog.close() }
        }
    }

    ZvtMenu {
        id: uploadMenu
        objectName: "planUploadMenu"
        title: qsTr("Upload plan to vehicle")
        property var entry: null
        function openFor(entry) {
            uploadMenu.entry = entry
            popup()
        }
        Repeater {
            model: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.vehicles : null
            delegate: MenuItem {
                text: qsTr("Vehicle ID %1").arg(object.id)
                onTriggered: root.planView.uploadPlanFile(object.id, uploadMenu.entry.filePath)
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One plan file of the library: its picture, its name, whether it is being edited, and its actions.
Rectangle {
    id: root
    objectName: "planListCard_" + (entry ? entry.displayName : "")
    property var entry: null
    property var planView: null
    readonly property var controller: planView ? planView.planMasterController : null

    signal renameRequested()
    signal uploadRequested()

    implicitHeight: column.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
    radius: 4
    color: zvtPal.windowShade
    border.color: entry && entry.isEditing ? zvtPal.buttonHighlight : "transparent"

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 4 }
        Image {
            Layout.fillWidth: true
            Layout.preferredHeight: width * 70 / 120
            source: root.entry && root.entry.previewUrl !== "" ? root.entry.previewUrl : ""
            fillMode: Image.PreserveAspectFit
            Rectangle { anchors.fill: parent; visible: parent.source == ""; color: zvtPal.windowShadeDark }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    root.controller.loadPlanFromList(root.entry.filePath)
                    root.planView.fitViewportToItems()
                    root.controller.missionController.setCurrentPlanViewSeqNum(0, true)
                }
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.entry ? root.entry.displayName : ""
            font.bold: root.entry && root.entry.isEditing
            elide: Text.ElideRight
        }
        Label {
            visible: root.entry && root.entry.isEditing && root.controller.planEditContext !== 2
            text: qsTr("Editing")
            color: zvtPal.colorGreen
            font.pointSize: ScreenTools.smallFontPointSize
        }
        // A narrow card takes its buttons on more lines rather than over its neighbour.
        Flow {
            objectName: "planListCardButtons"
            Layout.fillWidth: true
            ToolButton { text: "\u270E"; ToolTip.text: qsTr("Rename the File"); ToolTip.visible: hovered; onClicked: root.renameRequested() }
            ToolButton { text: "\u2191"; ToolTip.text: qsTr("Upload plan to vehicle"); ToolTip.visible: hovered; onClicked: root.uploadRequested() }
            ToolButton {
                objectName: "planListDelete"
                visible: root.entry && root.entry.canDelete
                text: "\u2715"
                onClicked: root.planView.ask(qsTr("Delete plan"),
                                             qsTr("Remove \"%1\" from the mission folder?").arg(root.entry.displayName),
                                             qsTr("Yes"), qsTr("No"), "",
                                             function(accepted) { if (accepted) root.controller.deletePlanFile(root.entry.filePath) })
            }
        }
    }
}

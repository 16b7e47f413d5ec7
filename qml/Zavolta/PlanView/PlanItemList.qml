import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The list beside the plan view's map: one row per mission item with its command, the current one opened in
// its own editor; or the geofence or rally point editors for those layers.
Rectangle {
    id: root
    objectName: "planItemList"
    color: zvtPal.window
    opacity: 0.95

    property var planMasterController: null
    property int editingLayer: 1
    readonly property var missionController: planMasterController ? planMasterController.missionController : null

    /// The delete buttons: the view confirms and removes.
    signal deleteRequested(int visualItemIndex)
    signal fenceShapeDeleteRequested(bool circle, var shape)
    signal breachReturnDeleteRequested()
    signal rallyPointDeleteRequested(var point)

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    /// The start's own commands after home, each as "<number> <command>" in the order they are sent.
    function startCommands(item) {
        var lines = []
        var seq = item.sequenceNumber + 1
        var camera = item.cameraSection
        if (camera && camera.specifyCameraMode) {
            lines.push(seq++ + " " + qsTr("Set camera modes") + ": " + camera.cameraMode.enumStringValue)
        }
        if (camera && camera.specifyGimbal) {
            lines.push(seq++ + " " + qsTr("Control Mount"))
        }
        // The camera action's commands, as many as the section counts.
        var action = camera ? camera.cameraAction.rawValue : 0
        var actionText = camera ? ": " + camera.cameraAction.enumStringValue : ""
        if (action === CameraSection.TakePhotosIntervalTime || action === CameraSection.TakePhoto) {
            lines.push(seq++ + " " + qsTr("Start image capture") + actionText)
        } else if (action === CameraSection.TakePhotoIntervalDistance) {
            lines.push(seq++ + " " + qsTr("Camera trigger distance") + actionText)
        } else if (action === CameraSection.StopTakingPhotos) {
            lines.push(seq++ + " " + qsTr("Camera trigger distance") + actionText)
            lines.push(seq++ + " " + qsTr("Stop image capture"))
        } else if (action === CameraSection.TakeVideo) {
            lines.push(seq++ + " " + qsTr("Start video capture") + actionText)
        } else if (action === CameraSection.StopTakingVideo) {
            lines.push(seq++ + " " + qsTr("Stop video capture") + actionText)
        }
        var speed = item.speedSection
        if (speed && speed.specifyFlightSpeed) {
            lines.push(seq++ + " " + qsTr("Change speed") + ": " + speed.flightSpeed.valueString + " " + speed.flightSpeed.units)
        }
        return lines
    }

    ListView {
        id: missionList
        objectName: "planMissionList"
        visible: root.editingLayer === 1
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth / 2
        clip: true
        spacing: ScreenTools.defaultFontPixelHeight / 4
        model: root.missionController ? root.missionController.visualItems : null
        delegate: Rectangle {
            id: row
            readonly property var missionItem: object
            width: missionList.width
            height: rowColumn.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
            radius: 4
            color: missionItem.isCurrentItem ? zvtPal.buttonHighlight : zvtPal.windowShade
            ColumnLayout {
                id: rowColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: ScreenTools.defaultFontPixelWidth / 2 }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        objectName: "planItemTitle_" + index
                        Layout.fillWidth: true
                        text: row.missionItem.homePosition ? qsTr("Mission Start")
                              : row.missionItem.sequenceNumber + " " + row.missionItem.commandName
                        color: row.missionItem.isCurrentItem ? zvtPal.buttonHighlightText : zvtPal.text
                        font.bold: row.missionItem.isCurrentItem
                        elide: Text.ElideRight
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.missionController.setCurrentPlanViewSeqNum(row.missionItem.sequenceNumber, false)
                        }
                    }
                    Label {
                        visible: row.missionItem.readyForSaveState !== VisualMissionItem.ReadyForSave
                        text: "!"
                        color: zvtPal.colorRed
                        font.bold: true
                        ToolTip.visible: incompleteMouse.containsMouse
                        ToolTip.text: qsTr("Incomplete")
                        MouseArea { id: incompleteMouse; anchors.fill: parent; hoverEnabled: true }
                    }
                    ToolButton {
                        objectName: "planItemDelete_" + index
                        visible: index > 0
                        text: "\u2715"
                        onClicked: root.deleteRequested(index)
                    }
                }
                // The commands the start sends after home (a survey's camera mode, the flight speed), numbered as
                // they go, so the list's next number follows on from them.
                Repeater {
                    model: row.missionItem.homePosition ? root.startCommands(row.missionItem) : []
                    Label {
                        textFormat: Text.PlainText
                        objectName: "planStartCommand_" + index
                        Layout.fillWidth: true
                        text: modelData
                        color: row.missionItem.isCurrentItem ? zvtPal.buttonHighlightText : zvtPal.text
                        elide: Text.ElideRight
                    }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    visible: active
                    active: row.missionItem.isCurrentItem && row.missionItem.editorQml !== ""
                    source: active ? row.missionItem.editorQml : ""
                    onLoaded: {
                        if (item.hasOwnProperty("missionItem")) item.missionItem = row.missionItem
                        if (item.hasOwnProperty("masterController")) item.masterController = root.planMasterController
                        if (item.hasOwnProperty("presetsTabFirst")) {
                            var settings = Zavolta.settingsManager ? Zavolta.settingsManager.planViewSettings : null
                            item.presetsTabFirst = settings !== null && !!settings.displayPresetsTabFirst.rawValue
                        }
                    }
                }
            }
        }
    }

    // Geofence: the shapes and the breach return point.
    ScrollView {
        visible: root.editingLayer === 2
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth / 2
        contentWidth: availableWidth
        PlanFenceEditor {
            width: parent.width
            fence: root.planMasterController ? root.planMasterController.geoFenceController : null
            onShapeDeleteRequested: function(circle, shape) { root.fenceShapeDeleteRequested(circle, shape) }
            onBreachReturnDeleteRequested: root.breachReturnDeleteRequested()
        }
    }

    // Rally points: each point, the current one with its values.
    ScrollView {
        visible: root.editingLayer === 3
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth / 2
        contentWidth: availableWidth
        PlanRallyEditor {
            width: parent.width
            rally: root.planMasterController ? root.planMasterController.rallyPointController : null
            onPointDeleteRequested: function(point) { root.rallyPointDeleteRequested(point) }
        }
    }
}

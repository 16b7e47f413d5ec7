import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// "Current Plan" of the file panel: the plan file's name, its state and the save buttons.
ColumnLayout {
    id: root
    property var planView: null
    readonly property var controller: planView ? planView.planMasterController : null
    readonly property string _file: controller ? controller.currentPlanFile : ""

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Label { text: qsTr("Current Plan"); font.bold: true }
    RowLayout {
        Label {
            textFormat: Text.PlainText
            objectName: "currentPlanName"
            text: root._file !== "" ? root._file.replace(/^.*[\\/]/, "").replace(/\.[^.]*$/, "") : qsTr("(unsaved)")
            elide: Text.ElideMiddle
            Layout.fillWidth: true
        }
        Label {
            objectName: "currentPlanAutoSaved"
            visible: root._file !== "" && root.controller.planEditContext !== 0
            text: qsTr("Auto-saved")
            color: zvtPal.colorGreen
        }
    }
    Label {
        objectName: "currentPlanUnfinished"
        visible: root.controller !== null && root.controller.missionController.readyForSaveState === VisualMissionItem.NotReadyForSaveData
        text: qsTr("There are unfinished missionitem")
        color: zvtPal.colorOrange
    }
    RowLayout {
        Button {
            objectName: "planSaveAs"
            text: qsTr("Save As")
            enabled: root.controller !== null && !root.controller.syncInProgress && root.controller.containsItems
            onClicked: root.planView.saveToSelectedFile()
        }
        Button {
            objectName: "planSaveAsKml"
            text: qsTr("Save As KML")
            enabled: root.controller !== null && !root.controller.syncInProgress
            onClicked: root.planView.saveKmlToSelectedFile()
        }
    }
}

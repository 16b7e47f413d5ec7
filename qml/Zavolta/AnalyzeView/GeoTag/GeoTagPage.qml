import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "qrc:/qml/Zavolta/Controls"

// The core's geotagging page: the flight log and the image folder, the run's button, its progress and outcome.
// The edition replaces it with its own page.
Item {
    id: root
    objectName: "geoTagPage"

    property string title: qsTr("GeoTag Images")
    readonly property var controller: GeoTagController

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight

        RowLayout {
            Button { text: qsTr("Select Flight Log"); enabled: !root.controller.inProgress; onClicked: logDialog.openIn(root.lastFolder, "") }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: root.controller.logFile; elide: Text.ElideMiddle; color: zvtPal.text }
        }
        RowLayout {
            Button { text: qsTr("Select Image Folder"); enabled: !root.controller.inProgress; onClicked: imageDialog.openIn(root.lastFolder, "") }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: root.controller.imageDirectory; elide: Text.ElideMiddle; color: zvtPal.text }
        }
        Button {
            text: root.controller.inProgress ? qsTr("Cancel") : qsTr("Start Tagging")
            enabled: root.controller.inProgress || (root.controller.logFile !== "" && root.controller.imageDirectory !== "")
            onClicked: root.controller.inProgress ? root.controller.cancelTagging() : root.controller.startTagging()
        }
        ProgressBar { Layout.fillWidth: true; visible: root.controller.inProgress; from: 0; to: 100; value: root.controller.progress }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: !root.controller.inProgress
            text: root.controller.errorMessage !== "" ? root.controller.errorMessage
                  : root.controller.taggedCount > 0 ? qsTr("Successfully tagged %1 images").arg(root.controller.taggedCount) : ""
            color: root.controller.errorMessage !== "" ? zvtPal.colorRed : zvtPal.colorGreen
            wrapMode: Text.WordWrap
        }
        Item { Layout.fillHeight: true }
    }

    // Both dialogs open in the last folder used (at first the logs folder).
    property string lastFolder: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings.logSavePath : ""
    ZvtFileDialog {
        id: logDialog
        title: qsTr("Select Flight Log")
        nameFilters: [qsTr("Flight logs (*.ulg *.bin)"), qsTr("All Files (*)")]
        onAccepted: { root.lastFolder = folder; root.controller.logFile = selectedPath }
    }
    ZvtFileDialog {
        id: imageDialog
        title: qsTr("Select Image Folder")
        fileMode: selectFolder
        onAccepted: { root.lastFolder = selectedPath; root.controller.imageDirectory = selectedPath }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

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
            Button { text: qsTr("Select Flight Log"); enabled: !root.controller.inProgress; onClicked: logDialog.open() }
            Label { Layout.fillWidth: true; text: root.controller.logFile; elide: Text.ElideMiddle; color: zvtPal.text }
        }
        RowLayout {
            Button { text: qsTr("Select Image Folder"); enabled: !root.controller.inProgress; onClicked: imageDialog.open() }
            Label { Layout.fillWidth: true; text: root.controller.imageDirectory; elide: Text.ElideMiddle; color: zvtPal.text }
        }
        Button {
            text: root.controller.inProgress ? qsTr("Cancel") : qsTr("Start Tagging")
            enabled: root.controller.inProgress || (root.controller.logFile !== "" && root.controller.imageDirectory !== "")
            onClicked: root.controller.inProgress ? root.controller.cancelTagging() : root.controller.startTagging()
        }
        ProgressBar { Layout.fillWidth: true; visible: root.controller.inProgress; from: 0; to: 100; value: root.controller.progress }
        Label {
            Layout.fillWidth: true
            visible: !root.controller.inProgress
            text: root.controller.errorMessage !== "" ? root.controller.errorMessage
                  : root.controller.taggedCount > 0 ? qsTr("Successfully tagged %1 images").arg(root.controller.taggedCount) : ""
            color: root.controller.errorMessage !== "" ? zvtPal.colorRed : zvtPal.colorGreen
            wrapMode: Text.WordWrap
        }
        Item { Layout.fillHeight: true }
    }

    FileDialog {
        id: logDialog
        title: qsTr("Select Flight Log")
        nameFilters: [qsTr("Flight logs (*.ulg *.bin)"), qsTr("All Files (*)")]
        onAccepted: root.controller.logFile = selectedFile.toString()
    }
    FolderDialog {
        id: imageDialog
        title: qsTr("Select Image Folder")
        onAccepted: root.controller.imageDirectory = selectedFolder.toString()
    }
}

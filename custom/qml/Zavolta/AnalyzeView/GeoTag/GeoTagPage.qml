import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "qrc:/qml/Zavolta/Controls"

// The edition's geotagging page: the flight log, the image folder and the output folder in three steps, the
// time offset and preview mode, the run's button, each image's status and the outcome.
Item {
    id: root
    objectName: "geoTagPage"

    property string title: qsTr("GeoTag Images")
    readonly property string description: qsTr("Tag images from a survey mission with GPS coordinates from your flight log.")
    readonly property var controller: GeoTagController
    readonly property var imageModel: GeoTagController.imageModel
    readonly property real margin: ScreenTools.defaultFontPixelWidth

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    function statusColor(status) {
        switch (status) {
        case 1: return zvtPal.colorBlue
        case 2: return zvtPal.colorGreen
        case 3: return zvtPal.colorOrange
        case 4: return zvtPal.colorRed
        default: return zvtPal.text
        }
    }

    function summaryText() {
        var details = []
        if (controller.skippedCount > 0) {
            details.push(qsTr("%1 skipped").arg(controller.skippedCount))
        }
        if (controller.failedCount > 0) {
            details.push(qsTr("%1 failed").arg(controller.failedCount))
        }
        var text = qsTr("Successfully tagged %1 images").arg(controller.taggedCount)
        return details.length > 0 ? text + " (" + details.join(", ") + ")" : text
    }

    component StepBadge: Rectangle {
        property string number
        property bool done: false
        width: ScreenTools.defaultFontPixelHeight * 1.5
        height: width
        radius: width / 2
        color: done ? zvtPal.colorGreen : zvtPal.button
        Label {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: parent.done ? "\u2713" : parent.number
            color: parent.done ? "white" : zvtPal.buttonText
            font.bold: true
        }
    }

    component Step: ColumnLayout {
        id: step
        property string number
        property string heading
        property bool done: false
        property string path
        property string emptyText
        property bool pathDimmed: path === ""
        property string browseName
        signal browse()
        Layout.fillWidth: true
        spacing: ScreenTools.defaultFontPixelHeight / 4
        RowLayout {
            spacing: root.margin
            StepBadge { number: step.number; done: step.done }
            Label {
                textFormat: Text.PlainText
                text: step.heading
                font.bold: true
                font.pointSize: ScreenTools.defaultFontPointSize + 1
                color: zvtPal.text
            }
            Button {
                objectName: step.browseName
                text: qsTr("Browse...")
                enabled: !root.controller.inProgress
                onClicked: step.browse()
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: step.browseName + "Path"
            Layout.fillWidth: true
            text: step.path !== "" ? step.path : step.emptyText
            opacity: step.pathDimmed ? 0.5 : 1.0
            elide: Text.ElideMiddle
            color: zvtPal.text
        }
    }

    Rectangle {
        anchors.fill: parent
        color: zvtPal.window
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth - root.margin * 2
            x: root.margin
            spacing: root.margin * 2

            Label {
                textFormat: Text.PlainText
                objectName: "geoTagDescription"
                Layout.fillWidth: true
                text: root.description
                wrapMode: Text.WordWrap
                color: zvtPal.text
            }

            Step {
                number: "1"
                heading: qsTr("Select Flight Log")
                done: root.controller.logFile !== ""
                path: root.controller.logFile
                emptyText: qsTr("No file selected")
                browseName: "geoTagLogBrowse"
                onBrowse: logDialog.openIn(root.lastFolder, "")
            }
            Step {
                number: "2"
                heading: qsTr("Select Image Folder")
                done: root.controller.imageDirectory !== ""
                path: root.controller.imageDirectory
                emptyText: qsTr("No folder selected")
                browseName: "geoTagImageBrowse"
                onBrowse: imageDialog.openIn(root.lastFolder, "")
            }
            Step {
                number: "3"
                heading: qsTr("Output Folder (Optional)")
                done: root.controller.saveDirectory !== ""
                path: root.controller.saveDirectory !== "" ? root.controller.saveDirectory
                      : root.controller.imageDirectory !== "" ? root.controller.imageDirectory + "/TAGGED" : ""
                pathDimmed: root.controller.saveDirectory === ""
                emptyText: qsTr("Default: /TAGGED subfolder")
                browseName: "geoTagSaveBrowse"
                onBrowse: saveDialog.openIn(root.lastFolder, "")
            }

            GroupBox {
                Layout.fillWidth: true
                title: qsTr("Advanced Options")
                ColumnLayout {
                    anchors.fill: parent
                    RowLayout {
                        spacing: root.margin
                        Label { text: qsTr("Time Offset (seconds):"); color: zvtPal.text }
                        TextField {
                            id: offsetField
                            objectName: "geoTagTimeOffset"
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
                            text: root.controller.timeOffsetSecs.toFixed(1)
                            enabled: !root.controller.inProgress
                            validator: DoubleValidator {
                                bottom: -3600
                                top: 3600
                                decimals: 1
                                notation: DoubleValidator.StandardNotation
                                locale: "C"
                            }
                            onEditingFinished: {
                                var value = parseFloat(text)
                                root.controller.timeOffsetSecs = isNaN(value) ? 0 : value
                            }
                        }
                        Label {
                            text: qsTr("Adjust if camera clock differs from flight log")
                            font.pointSize: ScreenTools.smallFontPointSize
                            opacity: 0.7
                            color: zvtPal.text
                        }
                    }
                    RowLayout {
                        spacing: root.margin
                        CheckBox {
                            objectName: "geoTagPreview"
                            text: qsTr("Preview mode (don't write files)")
                            checked: root.controller.previewMode
                            enabled: !root.controller.inProgress
                            onToggled: root.controller.previewMode = checked
                        }
                        Label {
                            text: qsTr("Verify time offset before committing")
                            font.pointSize: ScreenTools.smallFontPointSize
                            opacity: 0.7
                            color: zvtPal.text
                        }
                    }
                }
            }

            GroupBox {
                objectName: "geoTagImages"
                Layout.fillWidth: true
                Layout.minimumHeight: ScreenTools.defaultFontPixelHeight * 10
                visible: root.imageModel.count > 0
                title: qsTr("Images (%1)").arg(root.imageModel.count)
                background: Rectangle { color: zvtPal.windowShade; y: parent.topPadding - parent.bottomPadding; width: parent.width; height: parent.height - y }
                ColumnLayout {
                    anchors.fill: parent
                    RowLayout {
                        spacing: root.margin
                        Repeater {
                            model: [qsTr("Pending"), qsTr("Processing"), qsTr("Tagged"), qsTr("Skipped"), qsTr("Failed")]
                            delegate: RowLayout {
                                required property int index
                                required property string modelData
                                Rectangle {
                                    width: 10; height: 10
                                    color: root.statusColor(index)
                                    opacity: index === 0 ? 0.5 : 1.0
                                }
                                Label { textFormat: Text.PlainText; text: modelData; color: zvtPal.text }
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: zvtPal.text; opacity: 0.3 }
                    ListView {
                        id: imageList
                        objectName: "geoTagImageList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: ScreenTools.defaultFontPixelHeight * 8
                        Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 2 * Math.min(Math.max(root.imageModel.count, 4), 12)
                        clip: true
                        model: root.imageModel
                        delegate: Rectangle {
                            id: row
                            required property int index
                            required property string fileName
                            required property int status
                            required property string statusString
                            required property string errorMessage
                            required property var coordinate
                            objectName: "geoTagRow_" + index
                            width: imageList.width
                            height: ScreenTools.defaultFontPixelHeight * 2
                            color: index % 2 ? zvtPal.window : "transparent"
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: root.margin / 2
                                anchors.rightMargin: root.margin / 2
                                spacing: root.margin
                                Rectangle {
                                    width: ScreenTools.defaultFontPixelHeight * 0.8
                                    height: width
                                    color: root.statusColor(row.status)
                                    opacity: row.status === 0 ? 0.5 : 1.0
                                    SequentialAnimation on opacity {
                                        running: row.status === 1
                                        loops: Animation.Infinite
                                        NumberAnimation { to: 0.3; duration: 500 }
                                        NumberAnimation { to: 1.0; duration: 500 }
                                    }
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 3
                                    text: row.fileName
                                    elide: Text.ElideMiddle
                                    color: zvtPal.text
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    objectName: "geoTagRowCoordinate_" + row.index
                                    visible: row.status === 2 && row.coordinate && row.coordinate.isValid
                                    text: visible ? row.coordinate.latitude.toFixed(6) + ", " + row.coordinate.longitude.toFixed(6) : ""
                                    font.pointSize: ScreenTools.smallFontPointSize
                                    opacity: 0.7
                                    color: zvtPal.text
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    objectName: "geoTagRowStatus_" + row.index
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 2
                                    horizontalAlignment: Text.AlignRight
                                    text: row.errorMessage !== "" ? row.errorMessage : row.statusString
                                    elide: Text.ElideRight
                                    color: row.status === 4 ? zvtPal.colorRed : row.status === 3 ? zvtPal.colorOrange : zvtPal.text
                                }
                            }
                        }
                    }
                }
            }

            Button {
                objectName: "geoTagActionButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                text: root.controller.inProgress ? qsTr("Cancel")
                      : root.controller.previewMode ? qsTr("Preview") : qsTr("Start Tagging")
                enabled: root.controller.inProgress || (root.controller.logFile !== "" && root.controller.imageDirectory !== "")
                onClicked: root.controller.inProgress ? root.controller.cancelTagging() : root.controller.startTagging()
            }

            ColumnLayout {
                objectName: "geoTagStatus"
                Layout.fillWidth: true
                visible: root.controller.inProgress || root.controller.errorMessage !== "" || root.controller.taggedCount > 0
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.controller.inProgress
                    BusyIndicator { running: root.controller.inProgress; implicitHeight: ScreenTools.defaultFontPixelHeight * 2; implicitWidth: implicitHeight }
                    Label { text: qsTr("Geotagging in progress..."); font.bold: true; color: zvtPal.text }
                }
                ProgressBar {
                    objectName: "geoTagProgress"
                    Layout.fillWidth: true
                    visible: root.controller.inProgress
                    from: 0
                    to: 100
                    value: root.controller.progress
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "geoTagError"
                    Layout.fillWidth: true
                    visible: !root.controller.inProgress && root.controller.errorMessage !== ""
                    text: root.controller.errorMessage
                    color: zvtPal.colorRed
                    font.bold: true
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "geoTagSummary"
                    Layout.fillWidth: true
                    visible: !root.controller.inProgress && root.controller.taggedCount > 0
                    text: root.summaryText()
                    color: root.controller.failedCount > 0 ? zvtPal.colorOrange : zvtPal.colorGreen
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }

    // The station's file dialogs, each opening in the last folder used here (at first the logs folder).
    property string lastFolder: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings.logSavePath : ""

    ZvtFileDialog {
        id: logDialog
        objectName: "geoTagLogDialog"
        title: qsTr("Select Flight Log")
        nameFilters: [qsTr("Flight logs (*.ulg *.bin)"), qsTr("ULog (*.ulg)"), qsTr("DataFlash (*.bin)"), qsTr("All Files (*)")]
        onAccepted: {
            root.lastFolder = folder
            root.controller.logFile = selectedPath
        }
    }
    ZvtFileDialog {
        id: imageDialog
        objectName: "geoTagImageDialog"
        title: qsTr("Select Image Folder")
        fileMode: selectFolder
        onAccepted: {
            root.lastFolder = selectedPath
            root.controller.imageDirectory = selectedPath
        }
    }
    ZvtFileDialog {
        id: saveDialog
        objectName: "geoTagSaveDialog"
        title: qsTr("Select Output Folder")
        fileMode: selectFolder
        onAccepted: {
            root.lastFolder = selectedPath
            root.controller.saveDirectory = selectedPath
        }
    }
}

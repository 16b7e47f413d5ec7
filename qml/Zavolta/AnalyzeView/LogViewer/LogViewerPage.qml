import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.LogViewer 1.0
import Zavolta.Palette 1.0

import "../../Controls"

// The log viewer: opens a DataFlash (.bin, .log) or ULog (.ulg) file and parses it in the background, lists its
// plottable fields in groups, plots the chosen ones with the flight modes and events over the log's time, and
// draws the GPS track on the map. A telemetry log (.tlog) starts a replay link instead.
Item {
    id: root
    objectName: "logViewerPage"

    property string title: qsTr("Log Viewer")

    readonly property alias logParser: logParser
    readonly property alias controller: controller
    readonly property alias chart: chartView
    readonly property alias trackMap: mapView
    readonly property alias messageDialog: messageDialog

    readonly property var settings: Zavolta.settingsManager ? Zavolta.settingsManager.logViewerSettings : null
    readonly property bool localTimeAsked: settings !== null && settings.xAxisShowLocalTime.rawValue === true
    readonly property bool hasStartTime: logParser.parseComplete && logParser.startTime !== null
                                         && logParser.startTime !== undefined && isFinite(logParser.startTime.getTime())
    /// The path whose background parse the page waits for.
    property string pendingPath: ""
    /// The replay link of an open telemetry log.
    property var replayLink: null

    // The chart's colours by position in the selection.
    readonly property var plotColors: ["#1E88E5", "#E53935", "#43A047", "#FB8C00", "#8E24AA", "#00ACC1",
                                       "#FDD835", "#D81B60", "#6D4C41", "#546E7A", "#3949AB", "#00897B"]

    ZvtPalette { id: zvtPal }

    LogFileParser { id: logParser }
    LogViewerController { id: controller }

    function plotColor(index) {
        return plotColors[index % plotColors.length]
    }

    function fieldColor(name) {
        var index = controller.selectedFields.indexOf(name)
        return index >= 0 ? plotColor(index) : controller.fieldColor(name)
    }

    function showMessage(text) {
        messageText.text = text
        messageDialog.open()
    }

    /// Empties the page: the parser, the fields, the selection and the controller's source.
    function clearLog() {
        pendingPath = ""
        logParser.clear()
        controller.setPlottableFields([])
        controller.clearSelection()
        controller.clear()
        mapView.clearTrack()
        replayLink = null
    }

    /// Opens a log file: a telemetry log starts a replay, any other is parsed in the background.
    function openLogFile(path) {
        clearLog()
        if (path.toLowerCase().endsWith(".tlog")) {
            replayLink = Zavolta.linkManager ? Zavolta.linkManager.startLogReplay(path) : null
            if (replayLink) {
                controller.openTLog(path)
            } else {
                showMessage(qsTr("Failed to start telemetry replay for the selected .tlog file."))
            }
            return
        }
        pendingPath = path
        logParser.startParsingAsync(path)
    }

    Connections {
        target: logParser
        function onParseFileFinished(filePath, ok, errorMessage) {
            if (filePath !== root.pendingPath) {
                return
            }
            root.pendingPath = ""
            if (!ok) {
                root.showMessage(errorMessage)
                return
            }
            controller.setPlottableFields(logParser.plottableFields)
            controller.clearSelection()
            if (filePath.toLowerCase().endsWith(".ulg")) {
                controller.openULogFile(filePath)
            } else {
                controller.openBinLog(filePath)
            }
            mapView.loadTrack()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: zvtPal.window
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "logViewerOpen"
                text: qsTr("Open Log...")
                enabled: !logParser.parsing
                onClicked: fileDialog.openIn(root.logsFolder, "")
            }
            Button {
                objectName: "logViewerClear"
                text: qsTr("Clear")
                enabled: controller.hasLoadedLog || logParser.parsing
                onClicked: root.clearLog()
            }
            Button {
                objectName: "logViewerResetZoom"
                text: qsTr("Reset Zoom")
                enabled: logParser.parseComplete
                onClicked: chartView.resetZoom()
            }
            CheckBox {
                objectName: "logViewerLocalTime"
                text: qsTr("Show local time on x-axis")
                checkable: false
                checked: root.localTimeAsked
                enabled: root.settings !== null
                onClicked: root.settings.xAxisShowLocalTime.rawValue = !root.localTimeAsked
            }
            ProgressBar {
                objectName: "logViewerProgress"
                visible: logParser.parsing
                from: 0
                to: 1
                value: logParser.parseProgress
                Layout.preferredWidth: 160
            }
            Label {
                textFormat: Text.PlainText
                objectName: "logViewerPath"
                Layout.fillWidth: true
                elide: Text.ElideMiddle
                color: zvtPal.text
                text: logParser.parsing ? qsTr("Reading %1").arg(root.pendingPath) : controller.currentLogPath
            }
        }

        Label {
            objectName: "logViewerReplayNote"
            visible: controller.sourceType === LogViewerController.TLog
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: zvtPal.text
            text: qsTr("The telemetry log is replayed as a vehicle link: the fly view shows it, with the replay controls.")
        }

        // Keeps the tool row at the top while no log is shown.
        Item {
            Layout.fillHeight: true
            visible: !logContent.visible
        }

        RowLayout {
            id: logContent
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 6
            visible: controller.sourceType === LogViewerController.Bin || controller.sourceType === LogViewerController.ULog

            LogViewerFieldList {
                Layout.fillWidth: false
                Layout.preferredWidth: 280
                Layout.fillHeight: true
                controller: controller
                fieldNames: logParser.plottableFields
                colorOf: root.fieldColor
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 4

                LogViewerChart {
                    id: chartView
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: 3
                    parser: logParser
                    controller: controller
                    fields: controller.selectedFields
                    localTime: root.localTimeAsked && root.hasStartTime
                    colorOf: root.plotColor
                }

                Flow {
                    objectName: "logViewerModeLegend"
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: logParser.modeNames
                        delegate: Row {
                            spacing: 4
                            Rectangle {
                                width: 12
                                height: 12
                                anchors.verticalCenter: parent.verticalCenter
                                color: logParser.modeColor(modelData)
                                opacity: 0.6
                            }
                            Label { textFormat: Text.PlainText; text: modelData; color: zvtPal.text }
                        }
                    }
                }

                LogViewerMap {
                    id: mapView
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: 2
                    parser: logParser
                    cursorTime: chartView.cursorTime
                }
            }
        }
    }

    /// Where the station keeps the logs it downloads: the file dialog opens there.
    readonly property string logsFolder: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings.logSavePath : ""

    ZvtFileDialog {
        id: fileDialog
        objectName: "logViewerFileDialog"
        title: qsTr("Open Log")
        nameFilters: [qsTr("Log Files (*.bin *.log *.ulg *.tlog)"), qsTr("All Files (*)")]
        onAccepted: root.openLogFile(selectedPath)
    }

    Dialog {
        id: messageDialog
        objectName: "logViewerMessageDialog"
        title: qsTr("Log Viewer")
        modal: true
        anchors.centerIn: parent
        width: Math.min(root.width * 0.8, 560)
        standardButtons: Dialog.Ok
        Label {
            id: messageText
            objectName: "logViewerMessageText"
            wrapMode: Text.WordWrap
            width: messageDialog.availableWidth
        }
    }
}

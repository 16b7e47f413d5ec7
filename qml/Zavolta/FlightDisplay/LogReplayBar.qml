import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0

import "../Controls"

// Loading a telemetry log, then play, pause, speed, position, end and close of its replay. A move of the playhead
// keeps a playing replay playing, and the replayed vehicle's trail starts again there rather than jumping to it.
Rectangle {
    id: root
    objectName: "logReplayBar"
    implicitHeight: row.implicitHeight + 12
    radius: 4
    color: zvtPal.window
    opacity: 0.9

    // The panel takes its clicks: none reaches the map under it.
    PanelInputSink {}

    /// The log replay link that runs, null when none.
    readonly property var replayLink: {
        var configs = Zavolta.linkManager ? Zavolta.linkManager.linkConfigurations : null
        for (var i = 0; configs && i < configs.count; i++) {
            var link = configs.get(i).link
            if (link && String(link).indexOf("LogReplayLink") === 0) {
                return link
            }
        }
        return null
    }

    readonly property var _flyViewSettings: Zavolta.settingsManager ? Zavolta.settingsManager.flyViewSettings : null
    readonly property var _appSettings: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings : null
    /// The bar was hidden when the running replay began and was shown for it.
    property bool _shownForReplay: false
    /// The operator ended the replay with "End": the bar stays for the next log.
    property bool _endRequested: false

    // A replay shows the bar while it runs when it was hidden; the bar hides again once that replay ends, unless
    // the operator ended it.
    function _replayLinkChanged() {
        if (!_flyViewSettings) {
            return
        }
        if (replayLink) {
            _endRequested = false
            if (_flyViewSettings.showLogReplayStatusBar.rawValue !== true) {
                _shownForReplay = true
                _flyViewSettings.showLogReplayStatusBar.rawValue = true
            }
        } else if (_shownForReplay) {
            _shownForReplay = false
            if (!_endRequested) {
                _flyViewSettings.showLogReplayStatusBar.rawValue = false
            }
        }
    }

    /// Lets the replay link go and closes it.
    function _closeReplay() {
        var link = controller.link || replayLink
        controller.link = null
        if (link && Zavolta.linkManager) {
            Zavolta.linkManager.closeLogReplay(link)
        }
    }

    function load() {
        var vehicle = Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
        if (vehicle) {
            ApplicationWindow.window._showMessageDialog(qsTr("Log Replay"),
                                                        qsTr("You must close all connections prior to replaying a log."))
            return
        }
        loadDialog.openIn(_appSettings ? _appSettings.telemetrySavePath : "", "")
    }

    function end() {
        _endRequested = true
        controller.percentComplete = 100
    }

    function close() {
        _closeReplay()
        _shownForReplay = false
        if (_flyViewSettings) {
            _flyViewSettings.showLogReplayStatusBar.rawValue = false
        }
    }
    onReplayLinkChanged: { _replayLinkChanged(); _followLink() }
    Component.onCompleted: { _replayLinkChanged(); _followLink() }

    readonly property alias controller: controller
    readonly property var speeds: [
        { text: "0.1", value: 0.1 }, { text: "0.25", value: 0.25 }, { text: "0.5", value: 0.5 }, { text: "1x", value: 1 },
        { text: "2x", value: 2 }, { text: "5x", value: 5 }, { text: "10x", value: 10 }
    ]
    readonly property int _normalSpeed: 3

    function seek(percent) {
        var playing = controller.isPlaying
        controller.percentComplete = percent
        var vehicle = Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
        if (vehicle && vehicle.vehicleLinkManager.primaryLinkIsLogReplay) {
            vehicle.trajectoryPoints.clear()
        }
        if (playing) {
            controller.isPlaying = true
        }
    }

    ZvtPalette { id: zvtPal }
    // The link is set once per replay: setting it again would forget the log's length.
    LogReplayLinkController { id: controller }
    function _followLink() {
        if (controller.link !== replayLink) {
            controller.link = replayLink
            speedBox.currentIndex = _normalSpeed
        }
    }
    Connections {
        target: Zavolta.linkManager
        function onNewLogReplayLink(link) {
            controller.link = link
            speedBox.currentIndex = root._normalSpeed
        }
    }
    // A log played to its end is closed.
    Connections {
        target: controller
        function onPlaybackAtEnd() { root._closeReplay() }
    }

    ZvtFileDialog {
        id: loadDialog
        objectName: "replayLoadDialog"
        title: qsTr("Select Telemetery Log")
        nameFilters: [qsTr("Telemetry Logs (*.%1)").arg(root._appSettings ? root._appSettings.telemetryFileExtension : "tlog"),
                      qsTr("All Files (*)")]
        onAccepted: {
            var link = Zavolta.linkManager ? Zavolta.linkManager.startLogReplay(selectedPath) : null
            // The link manager's announcement may have set it already: setting it again would forget its length.
            if (link && controller.link !== link) {
                controller.link = link
            }
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 6
        Button {
            objectName: "replayLoad"
            visible: !controller.link
            text: qsTr("Load Telemetry Log")
            onClicked: root.load()
        }
        Item { visible: !controller.link; Layout.fillWidth: true }
        Button {
            objectName: "replayPlayPause"
            visible: controller.link !== null
            text: controller.isPlaying ? qsTr("Pause") : qsTr("Play")
            onClicked: controller.isPlaying = !controller.isPlaying
        }
        ComboBox {
            id: speedBox
            objectName: "replaySpeed"
            visible: controller.link !== null
            model: root.speeds.map(function(s) { return s.text })
            currentIndex: root._normalSpeed
            onActivated: function(index) { controller.playbackSpeed = root.speeds[index].value }
            onCurrentIndexChanged: controller.playbackSpeed = root.speeds[currentIndex].value
        }
        Label { textFormat: Text.PlainText; objectName: "replayPlayhead"; visible: controller.link !== null; text: controller.playheadTime; color: zvtPal.text }
        Slider {
            objectName: "replaySlider"
            visible: controller.link !== null
            Layout.fillWidth: true
            from: 0; to: 100
            value: controller.percentComplete
            onMoved: root.seek(value)
        }
        Label { textFormat: Text.PlainText; objectName: "replayTotalTime"; visible: controller.link !== null; text: controller.totalTime; color: zvtPal.text }
        Button {
            objectName: "replayEnd"
            visible: controller.link !== null
            text: qsTr("End")
            onClicked: root.end()
        }
        Button {
            objectName: "replayClose"
            text: qsTr("Close")
            onClicked: root.close()
        }
    }
}

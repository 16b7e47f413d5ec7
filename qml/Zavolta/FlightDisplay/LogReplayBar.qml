import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0

// Play, pause, speed and position of a running log replay. A move of the playhead keeps a playing replay
// playing, and the replayed vehicle's trail starts again there rather than jumping to it.
Rectangle {
    id: root
    objectName: "logReplayBar"
    implicitHeight: row.implicitHeight + 12
    radius: 4
    color: zvtPal.window
    opacity: 0.9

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
    /// The bar was hidden when the running replay began and was shown for it.
    property bool _shownForReplay: false

    // A replay shows the bar while it runs when it was hidden; the bar hides again once that replay ends.
    function _replayLinkChanged() {
        if (!_flyViewSettings) {
            return
        }
        if (replayLink) {
            if (_flyViewSettings.showLogReplayStatusBar.rawValue !== true) {
                _shownForReplay = true
                _flyViewSettings.showLogReplayStatusBar.rawValue = true
            }
        } else if (_shownForReplay) {
            _shownForReplay = false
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

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 6
        Button {
            objectName: "replayPlayPause"
            text: controller.isPlaying ? qsTr("Pause") : qsTr("Play")
            onClicked: controller.isPlaying = !controller.isPlaying
        }
        ComboBox {
            id: speedBox
            objectName: "replaySpeed"
            model: root.speeds.map(function(s) { return s.text })
            currentIndex: root._normalSpeed
            onActivated: function(index) { controller.playbackSpeed = root.speeds[index].value }
            onCurrentIndexChanged: controller.playbackSpeed = root.speeds[currentIndex].value
        }
        Label { textFormat: Text.PlainText; objectName: "replayPlayhead"; text: controller.playheadTime; color: zvtPal.text }
        Slider {
            objectName: "replaySlider"
            Layout.fillWidth: true
            from: 0; to: 100
            value: controller.percentComplete
            onMoved: root.seek(value)
        }
        Label { textFormat: Text.PlainText; objectName: "replayTotalTime"; text: controller.totalTime; color: zvtPal.text }
    }
}

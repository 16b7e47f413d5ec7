import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0

// Play, pause and position of a running log replay.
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
    onReplayLinkChanged: _replayLinkChanged()
    Component.onCompleted: _replayLinkChanged()

    ZvtPalette { id: zvtPal }
    LogReplayLinkController { id: controller; link: root.replayLink }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 6
        Button {
            text: controller.isPlaying ? qsTr("Pause") : qsTr("Play")
            onClicked: controller.isPlaying = !controller.isPlaying
        }
        Label { text: controller.playheadTime; color: zvtPal.text }
        Slider {
            Layout.fillWidth: true
            from: 0; to: 100
            value: controller.percentComplete
            onMoved: controller.percentComplete = value
        }
        Label { text: controller.totalTime; color: zvtPal.text }
    }
}

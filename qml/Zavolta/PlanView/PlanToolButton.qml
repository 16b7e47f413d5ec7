import QtQuick
import QtQuick.Controls

import Zavolta.ScreenTools 1.0

// One button of the plan view's tool strip; a flashing one blinks its highlight.
Button {
    id: root
    property bool flashing: false
    implicitWidth: ScreenTools.defaultFontPixelWidth * 12
    highlighted: checked || (flashing && _flashOn)
    opacity: enabled ? 1 : 0.45
    property bool _flashOn: false
    Timer {
        running: root.flashing && root.visible
        interval: 500
        repeat: true
        onTriggered: root._flashOn = !root._flashOn
        onRunningChanged: if (!running) root._flashOn = false
    }
}

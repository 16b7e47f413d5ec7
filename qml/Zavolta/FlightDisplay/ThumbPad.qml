import QtQuick

import Zavolta.Palette 1.0

// One thumb stick of the on-screen joystick: a pad with a knob that the pointer drags. The axes run from -1 to 1,
// right and up positive; on release the knob returns to the centre, unless the vertical axis stays put.
Item {
    id: root

    /// -1 (left) to 1 (right).
    property real xAxis: 0
    /// -1 (down) to 1 (up).
    property real yAxis: 0
    /// Where the vertical axis goes on release; NaN keeps it where the pointer left it.
    property real yRestValue: 0
    readonly property bool pressed: area.pressed

    implicitWidth: 160
    implicitHeight: 160

    ZvtPalette { id: zvtPal }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(zvtPal.window.r, zvtPal.window.g, zvtPal.window.b, 0.45)
        border.color: zvtPal.text
        border.width: 2
    }

    Rectangle {
        id: knob
        width: root.width * 0.3
        height: width
        radius: width / 2
        color: zvtPal.buttonHighlight
        border.color: zvtPal.text
        x: (root.width - width) / 2 + root.xAxis * (root.width - width) / 2
        y: (root.height - height) / 2 - root.yAxis * (root.height - height) / 2
    }

    function _clamp(value) { return Math.max(-1, Math.min(1, value)) }

    MouseArea {
        id: area
        anchors.fill: parent
        preventStealing: true
        function _follow(mouse) {
            var half = (root.width - knob.width) / 2
            root.xAxis = root._clamp((mouse.x - root.width / 2) / half)
            root.yAxis = root._clamp((root.height / 2 - mouse.y) / half)
        }
        onPressed: function(mouse) { _follow(mouse) }
        onPositionChanged: function(mouse) { _follow(mouse) }
        onReleased: {
            root.xAxis = 0
            if (!isNaN(root.yRestValue)) {
                root.yAxis = root.yRestValue
            }
        }
    }
}

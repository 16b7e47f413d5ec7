import QtQuick

import Zavolta 1.0
import Zavolta.ScreenTools 1.0

// The on-screen joystick: throttle and yaw on one pad, pitch and roll on the other (swapped in left-handed mode),
// sent to the vehicle's manual control ten times a second while it is shown.
Item {
    id: root

    property var vehicle: null
    property bool autoCenterThrottle: true
    property bool leftHandedMode: false

    readonly property alias throttlePad: throttlePad
    readonly property alias attitudePad: attitudePad
    /// 0 (stick down) to 1 (stick up); the centre with a self-centring throttle.
    readonly property real thrust: (throttlePad.yAxis + 1) / 2
    readonly property real yaw: throttlePad.xAxis
    readonly property real pitch: attitudePad.yAxis
    readonly property real roll: attitudePad.xAxis

    readonly property real _padSize: Math.min(width / 3, height) - ScreenTools.defaultFontPixelWidth

    ThumbPad {
        id: throttlePad
        objectName: "throttlePad"
        width: root._padSize
        height: width
        anchors.bottom: parent.bottom
        x: root.leftHandedMode ? root.width - width : 0
        yRestValue: root.autoCenterThrottle ? 0 : NaN
        // Without the self-centring throttle the stick starts at the bottom: no thrust.
        Component.onCompleted: yAxis = root.autoCenterThrottle ? 0 : -1
    }

    ThumbPad {
        id: attitudePad
        objectName: "attitudePad"
        width: root._padSize
        height: width
        anchors.bottom: parent.bottom
        x: root.leftHandedMode ? 0 : root.width - width
    }

    Timer {
        interval: 100
        repeat: true
        running: root.visible && root.vehicle !== null
        onTriggered: root.vehicle.virtualTabletJoystickValue(root.roll, root.pitch, root.yaw, root.thrust)
    }
}

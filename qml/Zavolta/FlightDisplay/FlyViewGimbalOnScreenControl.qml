import QtQuick
import QtQuick.Controls

import Zavolta 1.0

// Points the active vehicle's gimbal from the video: a click turns it towards the point (by the camera's field
// of view), a held drag moves it at a speed that grows with the distance from the press. The gimbal indicator
// asks before taking control of a gimbal that another station commands.
MouseArea {
    id: root
    objectName: "gimbalOnScreenControl"

    readonly property var activeVehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property var gimbalController: activeVehicle ? activeVehicle.gimbalController : null
    readonly property var settings: Zavolta.settingsManager ? Zavolta.settingsManager.gimbalControllerSettings : null
    readonly property bool enabledByUser: settings !== null && settings.enableOnScreenControl.rawValue
    readonly property bool clickAndDrag: settings !== null && settings.clickAndDrag.rawValue
    /// Set by the camera view while camera tracking is on: clicks go to the tracker then.
    property bool cameraTracking: false

    property real _pressX: 0
    property real _pressY: 0
    property real _dragX: 0
    property real _dragY: 0

    enabled: enabledByUser && gimbalController !== null && gimbalController.activeGimbal !== null
    hoverEnabled: false

    function _x(mouseX) { return 2 * mouseX / width - 1 }
    function _y(mouseY) { return 1 - 2 * mouseY / height }

    onClicked: function(mouse) {
        if (!clickAndDrag && !cameraTracking) {
            gimbalController.gimbalOnScreenControl(_x(mouse.x), _y(mouse.y), true, false, false)
        }
    }
    onPressed: function(mouse) {
        _pressX = _x(mouse.x)
        _pressY = _y(mouse.y)
        _dragX = _pressX
        _dragY = _pressY
    }
    onPositionChanged: function(mouse) {
        _dragX = _x(mouse.x)
        _dragY = _y(mouse.y)
    }

    Timer {
        interval: 100
        repeat: true
        running: root.pressed && root.clickAndDrag
        onTriggered: root.gimbalController.gimbalOnScreenControl(root._dragX - root._pressX,
                                                                 root._dragY - root._pressY, false, true, true)
    }
}

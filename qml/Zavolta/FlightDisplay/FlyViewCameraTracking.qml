import QtQuick

import Zavolta 1.0

// Camera tracking on the video, while the camera's tracking is on: a click tracks the point, a drag the
// rectangle (each as the camera offers it); what the camera reports it tracks is drawn over the picture.
MouseArea {
    id: root
    objectName: "cameraTrackingControl"

    property var camera: null
    readonly property bool active: camera !== null && camera.hasTracking && camera.trackingEnabled
    /// Radius of a tracked point, as a share of the picture.
    readonly property real pointRadius: 0.05
    property point _press: Qt.point(0, 0)
    property bool _dragging: false

    enabled: active
    visible: active

    function _normalised(x, y) {
        return Qt.point(Math.max(0, Math.min(1, x / width)), Math.max(0, Math.min(1, y / height)))
    }

    onPressed: function(mouse) {
        _press = Qt.point(mouse.x, mouse.y)
        _dragging = false
    }
    onPositionChanged: function(mouse) {
        _dragging = _dragging || Math.abs(mouse.x - _press.x) > 8 || Math.abs(mouse.y - _press.y) > 8
        selection.x = Math.min(mouse.x, _press.x)
        selection.y = Math.min(mouse.y, _press.y)
        selection.width = Math.abs(mouse.x - _press.x)
        selection.height = Math.abs(mouse.y - _press.y)
    }
    onReleased: function(mouse) {
        if (_dragging && camera.supportsTrackingRect) {
            var a = _normalised(_press.x, _press.y)
            var b = _normalised(mouse.x, mouse.y)
            camera.startTrackingRect(Qt.rect(Math.min(a.x, b.x), Math.min(a.y, b.y), Math.abs(a.x - b.x), Math.abs(a.y - b.y)))
        } else if (!_dragging && camera.supportsTrackingPoint) {
            camera.startTrackingPoint(_normalised(mouse.x, mouse.y), pointRadius)
        }
        _dragging = false
    }

    // The rectangle being drawn.
    Rectangle {
        id: selection
        visible: root._dragging && root.pressed
        color: "transparent"
        border.color: "yellow"
        border.width: 2
    }

    // What the camera tracks.
    Rectangle {
        objectName: "trackedRect"
        readonly property rect r: root.camera ? root.camera.trackingImageRect : Qt.rect(0, 0, 0, 0)
        visible: root.camera !== null && root.camera.trackingImageIsActive && !root.camera.trackingImageIsPoint
        x: r.x * root.width
        y: r.y * root.height
        width: r.width * root.width
        height: r.height * root.height
        color: "transparent"
        border.color: "red"
        border.width: 2
    }
    Rectangle {
        objectName: "trackedPoint"
        readonly property point p: root.camera ? root.camera.trackingImagePoint : Qt.point(0, 0)
        readonly property real r: root.camera ? root.camera.trackingImageRadius * Math.min(root.width, root.height) : 0
        visible: root.camera !== null && root.camera.trackingImageIsActive && root.camera.trackingImageIsPoint
        x: p.x * root.width - r
        y: p.y * root.height - r
        width: 2 * r
        height: width
        radius: r
        color: "transparent"
        border.color: "red"
        border.width: 2
    }
}

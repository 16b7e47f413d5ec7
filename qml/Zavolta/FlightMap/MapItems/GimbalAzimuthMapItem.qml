import QtQuick

import QtPositioning
import Zavolta 1.0
import Zavolta.Map

// The active gimbal's azimuth over the vehicle on the map, while the gimbal settings show it: a wedge from the
// vehicle along where the gimbal points, degrees clockwise from north.
MapQuickItem {
    id: root
    objectName: "gimbalAzimuthIndicator"

    property var vehicle: null
    readonly property var gimbal: vehicle && vehicle.gimbalController ? vehicle.gimbalController.activeGimbal : null
    /// Where the gimbal points (read by tests).
    readonly property real azimuth: gimbal ? Number(gimbal.absoluteYaw.rawValue) : NaN
    readonly property real size: 110
    readonly property var settings: Zavolta.settingsManager ? Zavolta.settingsManager.gimbalControllerSettings : null
    readonly property bool shown: settings !== null && settings.showAzimuthIndicatorOnMap.rawValue === true

    coordinate: vehicle ? vehicle.coordinate : QtPositioning.coordinate()
    visible: shown && vehicle !== null && vehicle.coordinate.isValid && isFinite(azimuth)
    anchorPoint.x: size / 2
    anchorPoint.y: size / 2
    z: 99

    sourceItem: Canvas {
        width: root.size
        height: root.size
        rotation: isFinite(root.azimuth) ? root.azimuth : 0
        onPaint: {
            var ctx = getContext("2d")
            var c = width / 2
            ctx.reset()
            ctx.beginPath()
            ctx.moveTo(c, c)
            ctx.arc(c, c, c, -Math.PI / 2 - 0.3, -Math.PI / 2 + 0.3)
            ctx.closePath()
            ctx.fillStyle = "#6000c0ff"
            ctx.fill()
            ctx.strokeStyle = "#00c0ff"
            ctx.lineWidth = 1.5
            ctx.stroke()
        }
        Component.onCompleted: requestPaint()
    }
}

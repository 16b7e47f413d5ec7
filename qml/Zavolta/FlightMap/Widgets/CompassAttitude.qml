import QtQuick
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0

// The attitude ball (roll and pitch) and the compass rose (heading) of a vehicle, side by side or stacked.
Item {
    id: root
    property var vehicle: null
    /// Compass below the attitude instead of beside it.
    property bool vertical: false
    /// The compass drawn over the attitude ball.
    property bool integrated: false
    property real size: 120

    readonly property real roll: vehicle && !isNaN(vehicle.roll.rawValue) ? vehicle.roll.rawValue : 0
    readonly property real pitch: vehicle && !isNaN(vehicle.pitch.rawValue) ? vehicle.pitch.rawValue : 0
    readonly property real heading: vehicle && !isNaN(vehicle.heading.rawValue) ? vehicle.heading.rawValue : 0

    readonly property var _flyViewSettings: Zavolta.settingsManager ? Zavolta.settingsManager.flyViewSettings : null
    readonly property bool noseUp: _flyViewSettings !== null && _flyViewSettings.lockNoseUpCompass.rawValue === true
    readonly property bool additionalIndicators: _flyViewSettings !== null
                                                 && _flyViewSettings.showAdditionalIndicatorsCompass.rawValue === true

    implicitWidth: integrated ? size : (vertical ? size : size * 2 + 8)
    implicitHeight: integrated ? size : (vertical ? size * 2 + 8 : size)

    ZvtPalette { id: zvtPal }

    Component {
        id: attitudeBall
        // Sky and ground inside a circle, the horizon turned by the roll and moved by the pitch.
        Canvas {
            width: root.size; height: root.size
            property real roll: root.roll
            property real pitch: root.pitch
            onRollChanged: requestPaint()
            onPitchChanged: requestPaint()
            onPaint: {
                var ctx = getContext("2d")
                var r = width / 2
                ctx.reset()
                ctx.save()
                ctx.beginPath()
                ctx.arc(r, r, r - 1, 0, 2 * Math.PI)
                ctx.clip()
                ctx.translate(r, r)
                ctx.rotate(-roll * Math.PI / 180)
                var shift = Math.max(-r, Math.min(r, pitch * r / 45))
                ctx.fillStyle = "#4a90d9"
                ctx.fillRect(-2 * r, -2 * r, 4 * r, 2 * r + shift)
                ctx.fillStyle = "#8b5a2b"
                ctx.fillRect(-2 * r, shift, 4 * r, 2 * r)
                ctx.restore()
                ctx.strokeStyle = "white"
                ctx.lineWidth = 2
                ctx.beginPath()
                ctx.arc(r, r, r - 1, 0, 2 * Math.PI)
                ctx.stroke()
                ctx.fillStyle = "yellow"
                ctx.fillRect(r * 0.5, r - 1.5, r, 3)
            }
        }
    }

    Component {
        id: compassRose
        CompassRose {
            vehicle: root.vehicle
            size: root.size
            heading: root.heading
            transparent: root.integrated
            noseUp: root.noseUp
            CompassIndicators {
                anchors.fill: parent
                vehicle: root.vehicle
                heading: root.heading
                noseUp: root.noseUp
                additional: root.additionalIndicators
            }
        }
    }

    Item {
        visible: root.integrated
        anchors.fill: parent
        Loader { sourceComponent: root.integrated ? attitudeBall : null }
        Loader { sourceComponent: root.integrated ? compassRose : null }
    }

    GridLayout {
        visible: !root.integrated
        columns: root.vertical ? 1 : 2
        columnSpacing: 8
        rowSpacing: 8
        Loader { sourceComponent: root.integrated ? null : attitudeBall }
        Loader { sourceComponent: root.integrated ? null : compassRose }
    }
}

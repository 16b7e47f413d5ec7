import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The fly view's map controls: zoom in and out, centre on the active vehicle, and a scale bar of the map's
// ground distance at its centre.
ColumnLayout {
    id: root

    property var map: null
    property var vehicle: null
    /// Asked of the view: it centres the map on the vehicle.
    signal centreRequested()

    readonly property bool vehicleLocated: vehicle !== null && vehicle.coordinate.isValid
    spacing: ScreenTools.defaultFontPixelHeight / 4

    ZvtPalette { id: zvtPal }

    // The longest round length that fits a fifth of the map's width, and its width on screen.
    function _scale() {
        if (!map || map.width <= 0) {
            return { metres: 0, pixels: 0 }
        }
        var span = map.width / 5
        var left = map.toCoordinate(Qt.point(map.width / 2 - span / 2, map.height / 2), false)
        var right = map.toCoordinate(Qt.point(map.width / 2 + span / 2, map.height / 2), false)
        var metres = left.isValid && right.isValid ? left.distanceTo(right) : 0
        if (!(metres > 0)) {
            return { metres: 0, pixels: 0 }
        }
        var step = Math.pow(10, Math.floor(Math.log(metres) / Math.LN10))
        var round = [5, 2, 1].map(function(f) { return f * step }).find(function(v) { return v <= metres })
        return { metres: round, pixels: span * round / metres }
    }
    function _lengthText(metres) {
        return metres >= 1000 ? qsTr("%1 km").arg(metres / 1000) : qsTr("%1 m").arg(metres)
    }

    Button {
        objectName: "mapZoomIn"
        Layout.alignment: Qt.AlignRight
        Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 2.2
        text: "+"
        font.bold: true
        enabled: root.map !== null && root.map.zoomLevel < root.map.maximumZoomLevel
        onClicked: root.map.zoomLevel = Math.min(root.map.maximumZoomLevel, Math.round(root.map.zoomLevel) + 1)
    }
    Button {
        objectName: "mapZoomOut"
        Layout.alignment: Qt.AlignRight
        Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 2.2
        text: "\u2212"
        font.bold: true
        enabled: root.map !== null && root.map.zoomLevel > root.map.minimumZoomLevel
        onClicked: root.map.zoomLevel = Math.max(root.map.minimumZoomLevel, Math.round(root.map.zoomLevel) - 1)
    }
    Button {
        objectName: "mapCentreOnVehicle"
        Layout.alignment: Qt.AlignRight
        text: qsTr("Centre on vehicle")
        enabled: root.vehicleLocated
        onClicked: root.centreRequested()
    }

    Rectangle {
        id: scaleBar
        objectName: "mapScale"
        Layout.alignment: Qt.AlignRight
        readonly property var scale: {
            // Recomputed as the map moves or zooms.
            void (root.map ? root.map.zoomLevel + root.map.center.latitude + root.map.width : 0)
            return root._scale()
        }
        readonly property string lengthText: scale.metres > 0 ? root._lengthText(scale.metres) : ""
        visible: scale.metres > 0
        implicitWidth: Math.max(scale.pixels, scaleLabel.implicitWidth) + 8
        implicitHeight: scaleLabel.implicitHeight + 10
        radius: 3
        color: "#a0000000"
        Label {
            textFormat: Text.PlainText
            id: scaleLabel
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 1 }
            text: scaleBar.lengthText
            color: "white"
            font.pointSize: ScreenTools.smallFontPointSize
        }
        Rectangle {
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 3 }
            width: scaleBar.scale.pixels
            height: 3
            color: "white"
        }
    }
}

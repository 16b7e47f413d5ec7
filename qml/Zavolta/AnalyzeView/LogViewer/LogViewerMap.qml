import QtQuick
import QtPositioning

import Zavolta 1.0
import Zavolta.Map

import "../../FlightMap/MapItems"

// The log's GPS track on the flight map's map type, framed when it is loaded, with a marker at the chart's
// cursor time.
Item {
    id: root

    property var parser: null
    property real cursorTime: NaN
    readonly property alias map: trackMap
    readonly property alias track: trackLine

    /// Reads the track of the parsed log (empty when it has none) and frames it.
    function loadTrack() {
        var points = parser && parser.parseComplete ? parser.gpsPath() : []
        var path = []
        var north = -90, south = 90, east = -180, west = 180
        for (var i = 0; i < points.length; i++) {
            var p = points[i]
            path.push(QtPositioning.coordinate(p.latitude, p.longitude))
            north = Math.max(north, p.latitude)
            south = Math.min(south, p.latitude)
            east = Math.max(east, p.longitude)
            west = Math.min(west, p.longitude)
        }
        trackLine.path = path
        _bounds = path.length > 0 ? QtPositioning.rectangle(QtPositioning.coordinate(north, west),
                                                            QtPositioning.coordinate(south, east))
                                  : QtPositioning.rectangle()
        frameTrack()
    }

    property var _bounds: QtPositioning.rectangle()

    /// Frames the track once the map has its size (it may get it only after the track was read), no closer
    /// than the map type's tiles go.
    function frameTrack() {
        if (_bounds.isValid && trackMap.width > 0 && trackMap.height > 0) {
            trackMap.fitViewportToGeoShape(_bounds, 40)
            var tileZoom = Zavolta.mapEngineManager ? Zavolta.mapEngineManager.maximumTileZoom(mapType.mapTypeName) : -1
            if (tileZoom >= 0 && trackMap.zoomLevel > tileZoom) {
                trackMap.zoomLevel = tileZoom
            }
        }
    }

    function clearTrack() {
        trackLine.path = []
        _bounds = QtPositioning.rectangle()
    }

    readonly property var cursorCoordinate: {
        if (!isFinite(cursorTime) || !parser || trackLine.path.length === 0) {
            return QtPositioning.coordinate()
        }
        var c = parser.gpsCoordAt(cursorTime)
        return c.latitude !== undefined ? QtPositioning.coordinate(c.latitude, c.longitude) : QtPositioning.coordinate()
    }

    FlightMapType { id: mapType; map: trackMap }
    Plugin { id: mapPlugin; name: "Zavolta" }

    Map {
        id: trackMap
        objectName: "logViewerMap"
        anchors.fill: parent
        plugin: mapPlugin
        zoomLevel: 2
        onWidthChanged: Qt.callLater(root.frameTrack)
        onHeightChanged: Qt.callLater(root.frameTrack)

        MapPolyline {
            id: trackLine
            objectName: "logViewerTrack"
            line.width: 3
            line.color: "#ff3030"
        }

        MapQuickItem {
            objectName: "logViewerTrackCursor"
            visible: root.cursorCoordinate.isValid
            coordinate: root.cursorCoordinate
            anchorPoint.x: marker.width / 2
            anchorPoint.y: marker.height / 2
            sourceItem: Rectangle {
                id: marker
                width: 12
                height: 12
                radius: 6
                color: "#ffd000"
                border.color: "black"
            }
        }
    }
}

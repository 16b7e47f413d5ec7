import QtQuick
import QtPositioning

import Zavolta 1.0
import Zavolta.Map
import Zavolta.ScreenTools 1.0

// The home picker: a map of the flight map's provider and type; a press and release without a drag picks the
// point under it.
Item {
    id: root

    property var center: QtPositioning.coordinate(0, 0)
    property var pickCoord: QtPositioning.coordinate(0, 0)
    signal coordSelected(var coord)

    readonly property var _flightMapSettings: Zavolta.settingsManager ? Zavolta.settingsManager.flightMapSettings : null
    readonly property string _mapTypeName: _flightMapSettings
                                           ? _flightMapSettings.mapProvider.rawValue + " " + _flightMapSettings.mapType.rawValue : ""

    function _applyMapType() {
        if (_mapTypeName !== "") {
            map.setActiveMapTypeByName(_mapTypeName)
        }
    }
    on_MapTypeNameChanged: _applyMapType()

    Plugin { id: mapPlugin; name: "Zavolta" }

    Map {
        id: map
        objectName: "sitlMap"
        anchors.fill: parent
        plugin: mapPlugin
        opacity: 0.99
        center: root.center
        zoomLevel: Zavolta.flightMapInitialZoom !== undefined ? Zavolta.flightMapInitialZoom : 16
        Component.onCompleted: root._applyMapType()

        MapQuickItem {
            visible: root.pickCoord && root.pickCoord.isValid
            coordinate: root.pickCoord
            anchorPoint.x: marker.width / 2
            anchorPoint.y: marker.height
            sourceItem: Image {
                id: marker
                source: "qrc:/qmlimages/adsbVehicle.svg"
                height: ScreenTools.defaultFontPixelHeight * 2.5
                width: height
                fillMode: Image.PreserveAspectFit
                rotation: 180

                // Without the picture: a pin of the same size.
                Rectangle {
                    visible: marker.status === Image.Error
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    width: parent.width / 2
                    height: width
                    radius: width / 2
                    color: "red"
                    border.color: "white"
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        property point _pressAt
        property bool _dragged: false
        onPressed: function (mouse) { _pressAt = Qt.point(mouse.x, mouse.y); _dragged = false }
        onPositionChanged: function (mouse) {
            var dx = mouse.x - _pressAt.x, dy = mouse.y - _pressAt.y
            if (_dragged || Math.abs(dx) + Math.abs(dy) > 4) {
                _dragged = true
                map.pan(-dx, -dy)
                _pressAt = Qt.point(mouse.x, mouse.y)
            }
        }
        onReleased: function (mouse) {
            if (!_dragged) {
                root.pickCoord = map.toCoordinate(Qt.point(mouse.x, mouse.y), false)
                root.coordSelected(root.pickCoord)
            }
        }
        onWheel: function (wheel) { map.zoomLevel += wheel.angleDelta.y > 0 ? 1 : -1 }
    }
}

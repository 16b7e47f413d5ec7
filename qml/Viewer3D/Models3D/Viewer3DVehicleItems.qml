import QtQuick
import QtQuick3D
import QtPositioning

import Zavolta 1.0
import Zavolta.Viewer3D 1.0
import Viewer3D.Models3D.Drones 1.0

// One vehicle of the 3D scene with the waypoints and path of its mission.
Node {
    id: body

    property var _backendQml: null
    property var _vehicle: null
    property var _planMasterController: null
    property var _missionController: _planMasterController ? _planMasterController.missionController : null
    property real _altitudeBias: _viewer3DSettings ? _viewer3DSettings.altitudeBias.rawValue : 0
    property bool _rtlActive: false

    readonly property var _viewer3DSettings: Zavolta.settingsManager ? Zavolta.settingsManager.viewer3DSettings : null
    readonly property var _gpsRef: _backendQml ? _backendQml.gpsRef : QtPositioning.coordinate(0, 0, 0)
    /// Entries {x, y, z, itemName, index} of the mission items drawn, and the path's segments.
    property var waypoints: []
    property var segments: []
    /// The quadcopter model of the vehicle.
    readonly property alias droneModel: droneModel

    GeoCoordinateType {
        id: geo2Local
        gpsRef: body._gpsRef
    }

    function _local(coordinate) {
        geo2Local.coordinate = coordinate
        return geo2Local.localCoordinate
    }

    function _isLaunch(item) {
        return item.abbreviation === "L" && !item.isSimpleItem
    }

    function _itemName(item) {
        if (_isLaunch(item) || item.command === 20) {
            return qsTr("L")
        }
        if (item.isTakeoffItem) {
            return qsTr("T")
        }
        if (item.specifiesCoordinate) {
            switch (item.command) {
            case 16:
                return qsTr("W")
            case 22:
                return qsTr("T")
            case 195:
            case 201:
                return qsTr("R")
            default:
                break
            }
        }
        return qsTr("null")
    }

    function _altitudeOf(item) {
        return item.altitude ? item.altitude.value : item.coordinate.altitude
    }

    function _homeOr(item) {
        const home = _vehicle ? _vehicle.homePosition : QtPositioning.coordinate()
        return home.isValid ? home : item.coordinate
    }

    function _point(coordinate, altitude) {
        // An item's coordinate may come without an altitude, which would make every local value not a number.
        const local = _local(QtPositioning.coordinate(coordinate.latitude, coordinate.longitude, altitude))
        return { x: local.x, y: local.y, z: altitude }
    }

    function _updateWaypoints() {
        const list = []
        if (!_missionController) {
            return list
        }
        const items = _missionController.visualItems
        let previousAltitude = 0
        for (let i = 0; i < items.count; i++) {
            const item = items.get(i)
            if (_isLaunch(item)) {
                previousAltitude = item.coordinate.altitude
                continue
            }
            const command = item.command
            if (![16, 20, 22, 195, 201].includes(command)) {
                continue
            }
            const name = _itemName(item)
            let point
            if (command === 20) {
                _rtlActive = true
                point = _point(_homeOr(item), previousAltitude)
            } else {
                point = _point(item.coordinate, _altitudeOf(item))
            }
            list.push({ x: point.x, y: point.y, z: point.z, itemName: name, index: item.sequenceNumber })
            if (name === "L" || name === "W") {
                previousAltitude = point.z
            }
        }
        return list
    }

    function _updatePath() {
        const list = []
        if (!_missionController) {
            return list
        }
        const items = _missionController.visualItems
        let previous = null
        for (let i = 0; i < items.count; i++) {
            const item = items.get(i)
            if (_isLaunch(item)) {
                continue
            }
            const name = _itemName(item)
            if (item.isTakeoffItem || name === "T") {
                previous = _point(item.coordinate, _altitudeOf(item))
                continue
            }
            if (!previous || (name !== "L" && name !== "W")) {
                continue
            }
            const rtl = item.command === 20
            const point = rtl ? _point(_homeOr(item), previous.z) : _point(item.coordinate, _altitudeOf(item))
            list.push({ x1: previous.x, y1: previous.y, z1: previous.z, x2: point.x, y2: point.y, z2: point.z,
                                   lineColor: rtl ? "red" : "orange" })
            previous = point
        }
        return list
    }

    function _rebuild() {
        _rtlActive = false
        waypoints = _updateWaypoints()
        segments = _updatePath()
    }

    Connections {
        target: body._missionController
        function onVisualItemsChanged() { body._rebuild() }
    }

    Connections {
        target: body._backendQml
        function onGpsRefChanged() { body._rebuild() }
    }

    Connections {
        target: body._vehicle
        enabled: body._rtlActive
        function onHomePositionChanged() { body._rebuild() }
    }

    Component.onCompleted: _rebuild()

    DroneModelDjiF450 {
        id: droneModel
        vehicle: body._vehicle
        modelScale: Qt.vector3d(0.05, 0.05, 0.05)
        altitudeBias: body._altitudeBias
        gpsRef: body._gpsRef
    }

    Repeater3D {
        model: body.waypoints
        delegate: Waypoint3DModel {
            missionItem: modelData
            altitudeBias: body._altitudeBias
            opacity: 0.8
        }
    }

    Repeater3D {
        model: body.segments
        delegate: Line3D {
            objectName: "segment3D_" + index
            p_1: Qt.vector3d(modelData.x1 * 10, modelData.y1 * 10, (modelData.z1 + body._altitudeBias) * 10)
            p_2: Qt.vector3d(modelData.x2 * 10, modelData.y2 * 10, (modelData.z2 + body._altitudeBias) * 10)
            lineWidth: 8
            color: modelData.lineColor
        }
    }
}

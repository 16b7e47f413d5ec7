import QtQuick
import QtQuick.Controls
import QtPositioning

import Zavolta 1.0
import Zavolta.Map
import Morvane.Plugins.QmlModes 1.0

// The no-fly-zone layer of the fly view's map: the zones, the grey outside the authorised areas, and the reports
// of the map centre, the guided-action confirmations, the plan controllers and the terrain panel to the manager.
MapItemGroup {
    id: root
    objectName: "noFlyZoneLayer"

    readonly property var manager: typeof NoFlyZone !== "undefined" ? NoFlyZone : null
    readonly property var zoneSettings: manager ? manager.noFlyZoneSettings : null
    readonly property var mainGlobals: ApplicationWindow.window && ApplicationWindow.window.globals
                                       ? ApplicationWindow.window.globals : null
    readonly property var guidedController: mainGlobals ? mainGlobals.guidedControllerFlyView : null
    readonly property bool confirmDialogVisible: guidedController && guidedController.confirmDialog
                                                 ? guidedController.confirmDialog.visible : false
    readonly property var planMasterControllerPlanView: mainGlobals ? mainGlobals.planMasterControllerPlanView : null
    readonly property bool terrainStatusVisible: mainGlobals ? mainGlobals.terrainStatusVisible : false
    property var mapPosition: Zavolta.flightMapPosition

    onMapPositionChanged: if (manager) manager.setFlightMapPosition(mapPosition)
    onConfirmDialogVisibleChanged: Qt.callLater(_reportConfirmation)
    onPlanMasterControllerPlanViewChanged: _reportControllers()
    onTerrainStatusVisibleChanged: if (manager) manager.terrainStatusVisible = terrainStatusVisible

    function _reportConfirmation() {
        var dialog = guidedController ? guidedController.confirmDialog : null
        if (manager && dialog && dialog.visible) {
            manager.setGuidedControllerConfirmDialogVisible(guidedController, dialog, true, dialog.action,
                                                            dialog.actionData, dialog.message)
        }
    }

    function _reportControllers() {
        if (manager && planMasterControllerPlanView) {
            manager.setPlanMasterControllerPlanView(planMasterControllerPlanView)
            manager.setPlanMasterControllerFlyView(mainGlobals.planMasterControllerFlyView)
        }
    }

    /// Fits the map to every authorised area.
    function fitMapViewportToAllCoordinates() {
        var coordinates = []
        var zones = manager ? manager.flyZoneList : null
        for (var i = 0; zones && i < zones.count; i++) {
            coordinates = coordinates.concat(zones.get(i).path)
        }
        if (coordinates.length === 0 || !root.map) {
            return
        }
        // Bounds in shifted degrees: latitude + 90, longitude + 180.
        var north = coordinates[0].latitude + 90
        var south = north
        var east = coordinates[0].longitude + 180
        var west = east
        for (var j = 1; j < coordinates.length; j++) {
            var c = coordinates[j]
            if (isNaN(c.latitude) || isNaN(c.longitude) || c.latitude === 0 || c.longitude === 0) {
                continue
            }
            north = Math.max(north, c.latitude + 90)
            south = Math.min(south, c.latitude + 90)
            east = Math.max(east, c.longitude + 180)
            west = Math.min(west, c.longitude + 180)
        }
        north = Math.min(Math.max(north, 0), 180)
        south = Math.min(Math.max(south, 0), 180)
        east = Math.min(Math.max(east, 0), 360)
        west = Math.min(Math.max(west, 0), 360)
        east = Math.min(east * 1.0000075, 360)
        north = Math.min(north * 1.0000075, 180)
        west = west * 0.9999925
        south = south * 0.9999925
        root.map.fitViewportToGeoShape(QtPositioning.rectangle(QtPositioning.coordinate(north - 90, west - 180),
                                                               QtPositioning.coordinate(south - 90, east - 180)), 0)
    }

    MapItemView {
        model: root.manager ? root.manager.noFlyZoneList : null
        delegate: MapPolygon {
            objectName: "noFlyZonePolygon"
            color: object.color ? object.color : "#ff0000"
            opacity: root.zoneSettings ? root.zoneSettings.opacity : 0.15
            border.color: color
            border.width: 0
            path: object.path
        }
    }

    // Everything outside the authorised areas is greyed while they are enforced.
    Canvas {
        id: licenseOverlay
        objectName: "licenseZoneOverlay"
        anchors.fill: parent
        opacity: 0.7
        visible: root.zoneSettings !== null && root.zoneSettings.enableLicenseZone
        onVisibleChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            if (!root.zoneSettings || !root.zoneSettings.enableLicenseZone) {
                return
            }
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            ctx.fillStyle = "#eeeeee"
            ctx.fillRect(0, 0, width, height)
            ctx.globalCompositeOperation = "destination-out"
            var zones = root.manager ? root.manager.flyZoneList : null
            for (var i = 0; zones && root.map && i < zones.count; i++) {
                var path = zones.get(i).path
                if (path.length < 3) {
                    continue
                }
                ctx.beginPath()
                for (var j = 0; j < path.length; j++) {
                    var point = root.map.fromCoordinate(path[j], false)
                    if (j === 0) {
                        ctx.moveTo(point.x, point.y)
                    } else {
                        ctx.lineTo(point.x, point.y)
                    }
                }
                ctx.closePath()
                ctx.fillStyle = "#000000"
                ctx.fill()
            }
            ctx.globalCompositeOperation = "source-over"
        }
    }

    Connections {
        target: root.map
        ignoreUnknownSignals: true
        function onCenterChanged() { licenseOverlay.requestPaint() }
        function onZoomLevelChanged() { licenseOverlay.requestPaint() }
        function onWidthChanged() { licenseOverlay.requestPaint() }
        function onHeightChanged() { licenseOverlay.requestPaint() }
    }
    Connections {
        target: root.manager ? root.manager.flyZoneList : null
        function onCountChanged() { licenseOverlay.requestPaint() }
    }

    Component.onCompleted: {
        if (manager) {
            manager.setFlightMapPosition(mapPosition)
        }
        _reportControllers()
        licenseOverlay.requestPaint()
        console.log("NoFlyZone successful to loaded.")
    }
}

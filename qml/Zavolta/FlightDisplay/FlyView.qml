import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtPositioning

import Zavolta 1.0
import Zavolta.Controls 1.0
import Zavolta.Controllers 1.0
import Zavolta.Map
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Viewer3D 1.0

import "../Controls"
import "../FlightMap/MapItems"

// The flight screen: the map with vehicles, trails, home, the mission path and the ground station; the
// instrument, the telemetry values, the guided actions and the log replay bar.
Item {
    id: root

    readonly property var vehicleManager: Zavolta.multiVehicleManager
    readonly property var activeVehicle: vehicleManager ? vehicleManager.activeVehicle : null
    readonly property var settings: Zavolta.settingsManager
    readonly property var flyViewSettings: settings ? settings.flyViewSettings : null
    readonly property var flightMapSettings: settings ? settings.flightMapSettings : null
    readonly property var appSettings: settings ? settings.appSettings : null
    readonly property var flyViewOptions: Zavolta.corePlugin ? Zavolta.corePlugin.options.flyView : null
    readonly property var gcsPosition: Zavolta.zvtPositionManger && Zavolta.zvtPositionManger.gcsPosition !== undefined
                                       ? Zavolta.zvtPositionManger.gcsPosition : QtPositioning.coordinate()
    readonly property alias map: flightMap
    readonly property alias guidedActions: guidedActions
    readonly property alias planMasterController: _planMasterController
    readonly property alias viewer3D: viewer3D
    readonly property bool viewer3DEnabled: settings !== null && settings.viewer3DSettings.enabled.rawValue === true


    function _showRemoteIdScanner() {
        if (ApplicationWindow.window && ApplicationWindow.window.showRemoteIdScanner) {
            ApplicationWindow.window.showRemoteIdScanner()
        }
    }
    function _showView(name) {
        if (ApplicationWindow.window && ApplicationWindow.window.showView) {
            ApplicationWindow.window.showView(name)
        }
    }
    function _showParameterWindow() {
        if (ApplicationWindow.window && ApplicationWindow.window.showParameterEditorWindow) {
            ApplicationWindow.window.showParameterEditorWindow()
        }
    }
    function _settingOn(name) {
        return flyViewSettings !== null && flyViewSettings[name].rawValue === true
    }
    /// The colour of the n-th vehicle's track from a list setting ("#rrggbb,#rrggbb,..."), cycling through it.
    function _trailColor(name, n) {
        var colors = flyViewSettings ? String(flyViewSettings[name].rawValue).split(",") : []
        return colors.length > 0 && colors[0] !== "" ? colors[Math.max(n, 0) % colors.length].trim() : "#ff3030"
    }

    FlightMapType { id: flightMapType; map: flightMap }

    // The fly view's plan controller: the active vehicle's plan as the vehicle holds it.
    PlanMasterController {
        id: _planMasterController
        objectName: "flyViewPlanController"
        flyView: true
        Component.onCompleted: start()
    }

    Plugin { id: mapPlugin; name: "Zavolta" }

    FlyViewMap {
        id: flightMap
        objectName: "flightMap"
        anchors.fill: parent
        plugin: mapPlugin
        center: Zavolta.flightMapPosition
        zoomLevel: Zavolta.flightMapZoom
        onCenterChanged: Zavolta.flightMapPosition = flightMap.center
        onZoomLevelChanged: Zavolta.flightMapZoom = flightMap.zoomLevel

        property bool _centredOnVehicle: false
        // Where the map stood when the view was made: a map moved or zoomed since is the operator's.
        property var _startCenter: QtPositioning.coordinate()
        property real _startZoom: -1
        Component.onCompleted: {
            _startCenter = center
            _startZoom = zoomLevel
            _addCustomMapItems()
        }
        // The core plug-in's extra map layers, made on this map; one that does not load is skipped.
        function _addCustomMapItems() {
            var items = Zavolta.corePlugin ? Zavolta.corePlugin.customMapItems : null
            for (var i = 0; items && i < items.count; i++) {
                var info = items.get(i)
                var component = Qt.createComponent(info.url)
                var item = component.status === Component.Ready ? component.createObject(flightMap) : null
                if (!item) {
                    console.warn("Component creation failed", info.url, component.errorString())
                }
            }
        }
        /// Zoom of the first centring on a vehicle when the map is still at the default world view.
        readonly property real vehicleZoom: 16
        // The active vehicle's position, when it comes and when a vehicle with a position becomes active: the
        // first centres the map unless the operator moved it, and zooms in from the world view. Later the map
        // stays centred on it while the setting asks, and comes back to it when it leaves the view unless the
        // operator moved the map a moment ago.
        function _followVehicle() {
            var c = root.activeVehicle ? root.activeVehicle.coordinate : QtPositioning.coordinate()
            if (!c.isValid || _disableVehicleTracking) {
                return
            }
            if (!_centredOnVehicle) {
                _centredOnVehicle = true
                var unmoved = zoomLevel === _startZoom && center.distanceTo(_startCenter) < 1
                if (!unmoved) {
                    return
                }
                if (_startZoom <= Zavolta.defaultFlightMapZoom) {
                    zoomLevel = vehicleZoom
                }
                _moveTo(c)
            } else if (root.flyViewSettings && root.flyViewSettings.keepMapCenteredOnVehicle.rawValue) {
                _moveTo(c)
            } else if (!operatorMoved.running && !_inView(c)) {
                _moveTo(c)
            }
        }
        /// Centres the map on the active vehicle, as its control asks: the vehicle is followed again.
        function centreOnVehicle() {
            var c = root.activeVehicle ? root.activeVehicle.coordinate : QtPositioning.coordinate()
            if (c.isValid) {
                _disableVehicleTracking = false
                operatorMoved.stop()
                _moveTo(c)
            }
        }
        property bool _movingByCode: false
        function _moveTo(c) {
            _movingByCode = true
            center = c
            _movingByCode = false
        }
        function _inView(c) {
            var p = fromCoordinate(c, false)
            return p.x >= 0 && p.y >= 0 && p.x <= width && p.y <= height
        }
        // A move the view did not make is the operator's: the vehicle does not pull the map back for a while.
        Timer { id: operatorMoved; interval: 10000 }
        Connections {
            target: flightMap
            function onCenterChanged() { if (!flightMap._movingByCode) operatorMoved.restart() }
        }
        Connections {
            target: root.activeVehicle
            function onCoordinateChanged() { flightMap._followVehicle() }
        }
        Connections {
            target: root
            function onActiveVehicleChanged() { flightMap._followVehicle() }
        }

        // Trails: the active vehicle's always, the others' when the multi-vehicle switch is on.
        MapItemView {
            model: root.vehicleManager ? root.vehicleManager.vehicles : null
            // Delegates see the row's "object" (and "index", "modelData") as context properties.
            delegate: TrajectoryLine {
                visible: object === root.activeVehicle
                         || (root.flyViewSettings && root.flyViewSettings.showMultiVehicleTrajectory.rawValue)
                points: object.trajectoryPoints
                line.color: object === root.activeVehicle ? "#ff3030" : "#ffb000"
            }
        }

        // The recorded GPS and AHRS tracks, each shown by its own switch in the colour of the vehicle's place.
        MapItemView {
            model: root.vehicleManager ? root.vehicleManager.vehicles : null
            delegate: MapItemGroup {
                id: sensorTrails
                readonly property var vehicle: object
                readonly property int vehicleIndex: index
                TrajectoryLine {
                    objectName: "gps1Trail_" + sensorTrails.vehicle.id
                    visible: root._settingOn("showGPS1Trajectory")
                    points: sensorTrails.vehicle.gps.trajectoryPoints
                    line.color: root._trailColor("showGPS1TrajectoryColor", sensorTrails.vehicleIndex)
                }
                TrajectoryLine {
                    objectName: "gps2Trail_" + sensorTrails.vehicle.id
                    visible: root._settingOn("showGPS2Trajectory")
                    points: sensorTrails.vehicle.gps2.trajectoryPoints
                    line.color: root._trailColor("showGPS2TrajectoryColor", sensorTrails.vehicleIndex)
                }
                TrajectoryLine {
                    objectName: "ahrsTrail_" + sensorTrails.vehicle.id
                    visible: root._settingOn("showAHRSTrajectory")
                    points: sensorTrails.vehicle.ahrsTrajectoryPoints
                    line.color: root._trailColor("showAHRSTrajectoryColor", sensorTrails.vehicleIndex)
                }
            }
        }

        // The active vehicle's mission, as the vehicle holds it.
        FlyViewMissionItems {
            missionController: _planMasterController.missionController
            // Two taps on an item open the plan view while the shortcut is on.
            onItemDoubleTapped: if (root.appSettings && root.appSettings.shortcutFlyViewWaypointsDoubleTapPlanView.rawValue) root._showView("plan")
        }

        MarkerMapItem {
            objectName: "homeMarker"
            visible: root.activeVehicle !== null && root.activeVehicle.homePosition.isValid
            coordinate: root.activeVehicle ? root.activeVehicle.homePosition : QtPositioning.coordinate()
            label: "H"
            fillColor: "#20a040"
        }

        // The ground station: a "G" marker with an arrow along the station's heading while it is known.
        MapQuickItem {
            id: gcsMarker
            objectName: "gcsMarker"
            readonly property real heading: Zavolta.zvtPositionManger ? Zavolta.zvtPositionManger.gcsHeading : NaN
            visible: root.gcsPosition.isValid
            coordinate: root.gcsPosition
            anchorPoint.x: gcsFace.width / 2
            anchorPoint.y: gcsFace.height / 2
            sourceItem: Item {
                id: gcsFace
                width: 34
                height: 34
                Canvas {
                    objectName: "gcsHeadingArrow"
                    anchors.fill: parent
                    visible: isFinite(gcsMarker.heading)
                    rotation: visible ? gcsMarker.heading : 0
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        ctx.fillStyle = "white"
                        ctx.beginPath()
                        ctx.moveTo(width / 2, 0)
                        ctx.lineTo(width / 2 + 7, 9)
                        ctx.lineTo(width / 2 - 7, 9)
                        ctx.closePath()
                        ctx.fill()
                    }
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    radius: width / 2
                    color: "#8040c0"
                    border.color: "white"
                    border.width: 2
                    Text {
                        anchors.centerIn: parent
                        text: "G"
                        color: "white"
                        font.bold: true
                        font.pixelSize: 12
                    }
                }
            }
        }

        // Where the vehicle was sent, until it gets there.
        MarkerMapItem {
            objectName: "gotoTargetMarker"
            visible: guidedActions.gotoTarget.isValid
            coordinate: guidedActions.gotoTarget
            label: "\u2192"
            fillColor: "#d02090"
        }

        MarkerMapItem {
            objectName: "clickMarker"
            visible: mapClickMenu.visible
            coordinate: guidedActions.clickCoordinate
            label: "+"
            fillColor: "#e08000"
        }

        // ADS-B traffic from the vehicles and the SBS-1 feed.
        MapItemView {
            model: Zavolta.adsbVehicleManager ? Zavolta.adsbVehicleManager.adsbVehicles : null
            delegate: ADSBVehicleMapItem {
                aircraft: object
            }
        }

        GimbalAzimuthMapItem {
            vehicle: root.activeVehicle
        }

        // Above the gimbal's cone (z 99), so that the vehicles' altitude and speed labels stay readable over it.
        MapItemView {
            z: 100
            model: root.vehicleManager ? root.vehicleManager.vehicles : null
            delegate: VehicleMapItem {
                vehicle: object
                active: object === root.activeVehicle
                showMetaData: root._settingOn("metaDataDisplay")
            }
        }

        Timer {
            id: parameterTapWait
            interval: Qt.styleHints.mouseDoubleClickInterval
            onTriggered: root._showParameterWindow()
        }

        // A tap (not a drag) offers the map-click guided actions at that place.
        TapHandler {
            objectName: "mapTap"
            onTapped: function(eventPoint) {
                if (tapCount === 3) {
                    parameterTapWait.stop()
                }
                // Three taps open the analysis tools while the shortcut is on.
                if (tapCount === 3 && root.appSettings && root.appSettings.shortcutFlyViewMapTripleTapAnalyze.rawValue) {
                    mapClickMenu.close()
                    root._showView("analyze")
                    return
                }
                // Two taps open the parameter window while the shortcut is on, unless a third follows.
                if (tapCount === 2 && root.appSettings && root.appSettings.shortcutFlyViewMapDoubleTapParameters.rawValue) {
                    mapClickMenu.close()
                    parameterTapWait.restart()
                }
                if (tapCount > 1) {
                    return
                }
                if (guidedActions.mapClickActionsAvailable) {
                    guidedActions.clickCoordinate = flightMap.toCoordinate(eventPoint.position)
                    mapClickMenu.popup()
                }
            }
        }
    }

    // Live video, in the lower left corner over the map or full screen; its items are made with the view, so
    // that the video manager finds them. The tile stands below the guided and MAVLink actions and above the
    // telemetry values where their bar reaches under it, smaller where the room between is short.
    Loader {
        id: videoLoader
        objectName: "flyViewVideo"
        readonly property var videoManager: Zavolta.videoManager ? Zavolta.videoManager : null
        readonly property bool fullScreen: videoManager !== null && videoManager.fullScreen
        readonly property real aspectRatio: Math.max(videoManager ? videoManager.aspectRatio : 1.777777, 0.1)
        readonly property real naturalHeight: Math.round(parent.width * 0.3 / aspectRatio)
        readonly property bool _barBelow: telemetryBar.visible
                                          && telemetryBar.x < ScreenTools.defaultFontPixelWidth * 2 + parent.width * 0.3
        readonly property real bottomEdge: Math.min(parent.height - ScreenTools.defaultFontPixelHeight * 8,
                                                    _barBelow ? telemetryBar.y - ScreenTools.defaultFontPixelWidth : parent.height)
        readonly property real _actionsBottom: mavlinkActions.visible ? mavlinkActions.y + mavlinkActions.height
                                               : (guidedActions.visible ? guidedActions.y + guidedActions.height : 0)
        readonly property real _top: Math.max(bottomEdge - naturalHeight, _actionsBottom + ScreenTools.defaultFontPixelWidth)
        x: fullScreen ? 0 : ScreenTools.defaultFontPixelWidth
        y: fullScreen ? 0 : _top
        height: fullScreen ? parent.height : Math.max(bottomEdge - _top, 0)
        width: fullScreen ? parent.width : Math.round(height * aspectRatio)
        z: fullScreen ? 10 : 0
        active: videoManager !== null
        visible: active && videoManager.hasVideo
        source: "FlyViewVideo.qml"
        // Below the video's own click handling: clicks on the tile never reach the map.
        PanelInputSink {}
    }

    // The 3D view over the map, opened and closed from the button below while the 3D viewer is enabled.
    Viewer3D {
        id: viewer3D
        objectName: "viewer3D"
        anchors.fill: parent
    }

    Button {
        objectName: "viewer3DToggle"
        anchors { top: parent.top; left: parent.left; margins: ScreenTools.defaultFontPixelWidth }
        visible: root.viewer3DEnabled
        text: viewer3D.isOpen ? qsTr("Fly") : qsTr("3D View")
        onClicked: viewer3D.isOpen ? viewer3D.close() : viewer3D.open()
    }

    ZvtMenu {
        id: mapClickMenu
        objectName: "mapClickMenu"
        MenuItem {
            objectName: "menuGoTo"
            text: qsTr("Go to location")
            enabled: guidedActions.gotoAvailable
            onTriggered: guidedActions.request("goto")
        }
        MenuItem {
            objectName: "menuOrbit"
            text: qsTr("Orbit at location")
            enabled: guidedActions.orbitAvailable
            onTriggered: guidedActions.request("orbit")
        }
    }

    // The map controls and the MAVLink actions are columns of buttons: the room between the buttons is theirs too.
    PanelInputSink { anchors.fill: mapControls; visible: mapControls.visible }
    PanelInputSink { anchors.fill: mavlinkActions; visible: mavlinkActions.visible }

    // Above the photo and video control while that shows, else above the replay bar or the view's bottom.
    FlyViewMapControls {
        id: mapControls
        objectName: "mapControls"
        anchors {
            right: parent.right
            bottom: photoVideoControl.visible ? photoVideoControl.top : (logReplayBar.visible ? logReplayBar.top : parent.bottom)
            margins: ScreenTools.defaultFontPixelWidth
            bottomMargin: photoVideoControl.visible ? ScreenTools.defaultFontPixelHeight / 2 : ScreenTools.defaultFontPixelHeight * 3
        }
        map: flightMap
        vehicle: root.activeVehicle
        onCentreRequested: flightMap.centreOnVehicle()
    }

    // The instrument the fly-view settings choose, with the vehicle's values below it; beside it, on its left,
    // where below it they would reach down to the map controls (a tall instrument, a short window).
    GridLayout {
        id: instrumentColumn
        anchors { top: parent.top; right: parent.right; margins: ScreenTools.defaultFontPixelWidth }
        rowSpacing: ScreenTools.defaultFontPixelHeight / 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        readonly property real _stackedBottom: y + (instrumentLoader.visible ? instrumentLoader.height + rowSpacing : 0)
                                               + vehicleSummary.implicitHeight
        readonly property bool besideEachOther: mapControls.visible && _stackedBottom + ScreenTools.defaultFontPixelWidth > mapControls.y
        columns: besideEachOther ? 2 : 1

        Loader {
            id: instrumentLoader
            objectName: "instrumentPanel"
            Layout.row: 0
            Layout.column: instrumentColumn.besideEachOther ? 1 : 0
            Layout.alignment: Qt.AlignRight | Qt.AlignTop
            visible: root.activeVehicle !== null && (!root.flyViewOptions || root.flyViewOptions.showInstrumentPanel)
            source: root.flyViewSettings ? root.flyViewSettings.instrumentQmlFile2.rawValue : ""
            onLoaded: item.vehicle = Qt.binding(function() { return root.activeVehicle })
            PanelInputSink {}
        }

        VehicleSummary {
            id: vehicleSummary
            Layout.row: instrumentColumn.besideEachOther ? 0 : 1
            Layout.column: 0
            Layout.alignment: Qt.AlignRight | Qt.AlignTop
        }
    }

    // Photo and video of the active vehicle's camera, in the lower right corner.
    PhotoVideoControl {
        id: photoVideoControl
        anchors {
            right: parent.right
            bottom: logReplayBar.visible ? logReplayBar.top : parent.bottom
            margins: ScreenTools.defaultFontPixelWidth
        }
    }

    // In the middle of the left side, raised above the video tile (but kept below the tool strip) where both
    // would not fit.
    GuidedActionsBar {
        id: guidedActions
        readonly property real _margin: ScreenTools.defaultFontPixelWidth
        readonly property real _belowStrip: toolStrip.y + toolStrip.height + _margin
        readonly property real _aboveVideo: videoLoader.visible && !videoLoader.fullScreen
                                            ? videoLoader.bottomEdge - videoLoader.naturalHeight - _margin - height
                                              - (mavlinkActions.visible ? mavlinkActions.height + _margin : 0)
                                            : parent.height
        anchors { left: parent.left; margins: _margin }
        y: Math.max(_belowStrip, Math.min((parent.height - height) / 2, _aboveVideo))
        vehicle: root.activeVehicle
        flyViewSettings: root.flyViewSettings
        flyViewOptions: root.flyViewOptions
    }

    FlyViewMavlinkActions {
        id: mavlinkActions
        anchors { left: parent.left; top: guidedActions.bottom; margins: ScreenTools.defaultFontPixelWidth }
        vehicle: root.activeVehicle
    }

    // The tool strip: the checklist, the remote-ID scanner and the core plug-in's actions.
    FlyViewToolStripActionList {
        id: toolStripActions
        activeVehicle: root.activeVehicle
        appSettings: root.appSettings
        flyViewSettings: root.flyViewSettings
        onDisplayPreFlightChecklist: checklistPopup.open()
        // The remote-ID scanner view, while the fly-view setting offers it.
        onDisplayRemoteIdScanner: root._showRemoteIdScanner()
    }
    FlyViewToolStrip {
        id: toolStrip
        anchors { left: parent.left; top: parent.top; margins: ScreenTools.defaultFontPixelWidth; topMargin: ScreenTools.defaultFontPixelHeight * 3 }
        z: 5
        model: toolStripActions.model
    }

    // The pre-flight checklist panel of the core plug-in's options.
    Popup {
        id: checklistPopup
        objectName: "checklistPopup"
        x: toolStrip.x + toolStrip.width + ScreenTools.defaultFontPixelWidth
        y: toolStrip.y
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // Made on the first opening; the checks keep their states while the popup closes and opens again.
        property bool everOpened: false
        onOpened: everOpened = true
        Loader {
            id: checklistLoader
            objectName: "checklistLoader"
            active: checklistPopup.everOpened
            source: Zavolta.corePlugin ? Zavolta.corePlugin.options.preFlightChecklistUrl : "qrc:/qml/Zavolta/FlightDisplay/PreFlightCheckList.qml"
        }
    }

    // The on-screen joystick, when switched on in the application settings.
    Loader {
        id: virtualJoystickLoader
        objectName: "virtualJoystickLoader"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: ScreenTools.defaultFontPixelWidth * 2 }
        height: parent.height * 0.3
        active: root.activeVehicle !== null && root.appSettings !== null && root.appSettings.virtualJoystick.rawValue === true
        sourceComponent: VirtualJoystick {
            objectName: "virtualJoystick"
            vehicle: root.activeVehicle
            autoCenterThrottle: root.appSettings.virtualJoystickAutoCenterThrottle.rawValue === true
            leftHandedMode: root.appSettings.virtualJoystickLeftHandedMode.rawValue === true
        }
    }

    // Above the replay bar while that shows.
    TelemetryValuesBar {
        id: telemetryBar
        anchors {
            horizontalCenter: parent.horizontalCenter
            bottom: logReplayBar.visible ? logReplayBar.top : parent.bottom
            bottomMargin: logReplayBar.visible ? ScreenTools.defaultFontPixelHeight / 2 : ScreenTools.defaultFontPixelHeight * 3
        }
        vehicle: root.activeVehicle
        visible: root.activeVehicle !== null
    }

    LogReplayBar {
        id: logReplayBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: ScreenTools.defaultFontPixelWidth }
        visible: root.flyViewSettings !== null && root.flyViewSettings.showLogReplayStatusBar.rawValue === true
    }

    // A chosen map type the map cannot show: said over the map, which keeps its last type.
    Rectangle {
        objectName: "mapTypeUnavailable"
        visible: !flightMapType.available
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.2
        width: unavailableText.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
        height: unavailableText.implicitHeight + ScreenTools.defaultFontPixelHeight
        radius: ScreenTools.defaultFontPixelWidth / 2
        color: Qt.rgba(0, 0, 0, 0.7)
        PanelInputSink {}
        Label {
            id: unavailableText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: "white"
            text: qsTr("Map type \"%1\" cannot be shown; choose another on the Flight Map settings page.").arg(flightMapType.mapTypeName)
        }
    }

    MapTileNotice {
        map: flightMap
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.3
    }

    // The layer over the fly view on which the edition's plug-ins open their dialogs (pop-ups).
    Item {
        id: flyViewLayer
        objectName: "fly-view-layer"
        anchors.fill: parent
        z: 1000

        /// Opens the pop-up at the URL on this layer; a URL that does not load is logged.
        function openDialog(url) {
            var component = Qt.createComponent(url)
            if (component.status !== Component.Ready) {
                console.warn("Cannot open the dialog", url, component.errorString())
                return
            }
            var dialog = component.createObject(flyViewLayer)
            if (dialog) {
                dialog.open()
            }
        }

        /// Opens a drawer over the whole layer with the page at source (or sourceComponent) and its properties;
        /// interactive false closes it only through the page's closeRequested signal.
        function openScreenFullDrawer(source, sourceComponent, properties, interactive) {
            var drawer = screenFullDrawer.createObject(flyViewLayer, { interactive: interactive === true })
            if (sourceComponent) {
                drawer.loader.sourceComponent = sourceComponent
            } else {
                drawer.loader.setSource(source, properties ? properties : {})
            }
            drawer.open()
            return drawer
        }

        Component {
            id: screenFullDrawer
            Drawer {
                id: drawer
                objectName: "screenFullDrawer"
                property alias loader: drawerLoader
                width: flyViewLayer.width
                height: flyViewLayer.height
                edge: Qt.BottomEdge
                modal: true
                closePolicy: interactive ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
                onClosed: drawer.destroy()
                Loader {
                    id: drawerLoader
                    anchors.fill: parent
                    onLoaded: if (item.closeRequested) item.closeRequested.connect(drawer.close)
                }
            }
        }
    }
}

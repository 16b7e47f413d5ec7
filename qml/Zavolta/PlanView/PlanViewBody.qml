import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtPositioning

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Map
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../FlightMap/MapItems"
import "../Controls"

// The plan view's screen: its own plan controller, the map with the plan, the tool strip, the item list, the
// file panel and the prompts. The core's and the edition's plan views are made of it; the edition adds its
// upload guard, quick deletion and its own file panel.
Item {
    id: planView
    objectName: "planView"

    readonly property int layerMission: 1
    readonly property int layerFence: 2
    readonly property int layerRally: 3

    property int editingLayer: layerMission
    property bool addROIOnClick: false
    property bool addWaypointOnClick: false
    property bool addFenceOnClick: false
    property bool addFenceCircleOnClick: false
    property bool breachReturnOnClick: false
    property bool addRallyOnClick: false
    property bool promptForPlanUsageShowing: false
    /// End (ms since the epoch) of the period in which mission items are deleted without asking.
    property double quickDeletionUntil: 0
    /// Offers the quick-deletion check box in the deletion confirmation.
    property bool quickDeletionEnabled: false
    readonly property int quickDeletionPeriodMs: 180000
    readonly property int decimalPlaces: 8
    /// Asked before an upload: returns "" to go on, or the text of the dialog that refuses it.
    property var uploadGuard: null
    /// The file panel's contents; the view's own plain one unless replaced.
    property Component filePanelContent: plainFilePanel
    /// Placed in the terrain panel's heading (the edition's altitude corrector).
    property Component terrainStatusTools: null
    /// While false map clicks are ignored (the main window forbids switching views).
    property bool mapClicksEnabled: true

    readonly property alias planMasterController: _planMasterController
    readonly property alias map: planMap
    readonly property var missionController: _planMasterController.missionController
    readonly property var geoFenceController: _planMasterController.geoFenceController
    readonly property var rallyPointController: _planMasterController.rallyPointController
    readonly property var controllerVehicle: _planMasterController.controllerVehicle
    readonly property var appSettings: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings : null
    readonly property var planViewSettings: Zavolta.settingsManager ? Zavolta.settingsManager.planViewSettings : null
    readonly property bool containsItems: _planMasterController.containsItems
    readonly property alias filePanelOpen: filePanel.visible
    /// Messages shown by the view, in order (read by tests).
    property var shownMessages: []

    signal shown()

    // ---- messages and questions

    function showMessage(title, text) {
        shownMessages = shownMessages.concat([title + ": " + text])
        console.info("Plan view message:", title, "-", text)
        messageDialog.title = title
        messageText.text = text
        messageDialog.open()
    }

    /// Opens a question; onAnswer(accepted, checked) is called with the answer.
    function ask(title, text, acceptText, rejectText, checkText, onAnswer) {
        var prompt = promptComponent.createObject(planView, {
            title: title, text: text, acceptText: acceptText, rejectText: rejectText || "", checkText: checkText || ""
        })
        prompt.answered.connect(function(accepted, checked) { if (onAnswer) onAnswer(accepted, checked) })
        prompt.open()
        return prompt
    }

    Component { id: promptComponent; PlanPrompt { } }

    /// The readiness check before a save or an upload; false after telling why not.
    function readyFor(verb, controller) {
        var state = controller ? controller.readyForSaveState() : missionController.readyForSaveState
        switch (state) {
        case VisualMissionItem.NotReadyForSaveTerrain:
            showMessage(qsTr("Unable to %1").arg(verb), qsTr("Plan is waiting on terrain data from server for correct altitude values."))
            return false
        case VisualMissionItem.NotReadyForSaveData:
            showMessage(qsTr("Unable to %1").arg(verb), qsTr("Plan has incomplete items. Complete all items and %1 again.").arg(verb))
            return false
        default:
            return true
        }
    }

    // ---- upload

    /// Every upload goes through here: the view's plan (no arguments), or a plan of the library loaded into a
    /// controller of its own for one vehicle. onDone(sent) is told whether the plan went out.
    function requestUpload(controller, onDone) {
        controller = controller || _planMasterController
        var refusal = uploadGuard ? uploadGuard(controller) : ""
        if (refusal !== "") {
            showMessage(qsTr("Waypoints Upload"), refusal)
            if (onDone) onDone(false)
            return
        }
        upload(controller, onDone)
    }

    function upload(controller, onDone) {
        controller = controller || _planMasterController
        var done = function(sent) { if (onDone) onDone(sent) }
        var send = function() { controller.sendToVehicle(); done(true) }
        if (!readyFor(qsTr("Upload"), controller)) {
            done(false)
            return
        }
        var rallyRefusal = controller.rallyPointController.altitudeRefusal()
        if (rallyRefusal !== "") {
            showMessage(qsTr("Unable to %1").arg(qsTr("Upload")), rallyRefusal)
            done(false)
            return
        }
        switch (controller.missionController.sendToVehiclePreCheck()) {
        case MissionController.SendToVehiclePreCheckStateOk:
            send()
            break
        case MissionController.SendToVehiclePreCheckStateActiveMission:
            showMessage(qsTr("Send To Vehicle"), qsTr("Current mission must be paused prior to uploading a new Plan"))
            done(false)
            break
        case MissionController.SendToVehiclePreCheckStateFirwmareVehicleMismatch:
            ask(qsTr("Plan Upload"),
                qsTr("This plan does not match the current vehicle type, forced upload may cause errors or abnormal behavior.") + "\n\n" + qsTr("Click 'Ok' to upload the Plan anyway."),
                qsTr("Ok"), qsTr("Cancel"), "", function(accepted) { if (accepted) send(); else done(false) })
            break
        default:
            done(false)
            break
        }
    }

    /// A plan file of the library to one vehicle, through the same checks as the view's own plan; the view's
    /// plan stays as it is.
    function uploadPlanFile(vehicleId, path) {
        var upload = _planMasterController.preparePlanUpload(vehicleId, path)
        if (!upload) {
            return
        }
        requestUpload(upload, function(sent) { if (!sent) _planMasterController.discardPlanUpload(upload) })
    }

    // ---- map

    function fitViewportToItems() {
        var cube = missionController.travelBoundingCube
        if (!cube || !cube.pointNW.isValid || !cube.pointSE.isValid) {
            return
        }
        // One place only (a lone item) has no extent: the deepest zoom on it lies beyond every tile server, so
        // the map centres on it and keeps its zoom. An empty plan's box is inverted and fits nothing.
        var across = cube.pointNW.distanceTo(cube.pointSE)
        if (across < 1) {
            planMap.center = QtPositioning.coordinate(cube.pointNW.latitude, cube.pointNW.longitude)
            return
        }
        planMap.fitViewportToGeoShape(QtPositioning.rectangle(cube.pointNW, cube.pointSE), 40)
    }

    function roundedCoordinate(coordinate) {
        var factor = Math.pow(10, decimalPlaces)
        return QtPositioning.coordinate(Math.round(coordinate.latitude * factor) / factor,
                                        Math.round(coordinate.longitude * factor) / factor)
    }

    function insertIndex() {
        return missionController.currentPlanViewVIIndex + 1
    }

    function mapClicked(rawCoordinate) {
        if (!mapClicksEnabled) {
            return
        }
        var coordinate = roundedCoordinate(rawCoordinate)
        if (shapeTools.tracing) {
            // Tracing a pattern's shape: every click is its next vertex.
            shapeTools.addTracePoint(coordinate)
            return
        }
        var current = missionController.currentPlanViewItem
        if (editingLayer === layerMission && current && current.isTakeoffItem && current.wizardMode) {
            // A new takeoff waits for its launch position.
            current.launchCoordinate = coordinate
            current.wizardMode = false
            return
        }
        switch (editingLayer) {
        case layerMission:
            if (addROIOnClick) {
                missionController.insertROIMissionItem(coordinate, insertIndex(), true)
                addROIOnClick = false
            } else if (addWaypointOnClick) {
                missionController.insertSimpleMissionItem(coordinate, insertIndex(), true)
            }
            break
        case layerRally:
            if (addRallyOnClick && rallyPointController.supported) {
                rallyPointController.addPoint(coordinate)
                editRallyPointAltitude(rallyPointController.currentRallyPoint)
            }
            break
        case layerFence:
            if (!geoFenceController.supported) {
                break
            }
            if (addFenceOnClick || addFenceCircleOnClick) {
                // A shape half the size of the map's view, centred on the click.
                var region = planMap.visibleRegion.boundingGeoRectangle()
                var halfHeight = region.height / 4
                var halfWidth = region.width / 4
                var topLeft = QtPositioning.coordinate(coordinate.latitude + halfHeight, coordinate.longitude - halfWidth)
                var bottomRight = QtPositioning.coordinate(coordinate.latitude - halfHeight, coordinate.longitude + halfWidth)
                if (addFenceOnClick) geoFenceController.addInclusionPolygon(topLeft, bottomRight)
                else geoFenceController.addInclusionCircle(topLeft, bottomRight)
            } else if (breachReturnOnClick) {
                geoFenceController.breachReturnPoint = QtPositioning.coordinate(
                    coordinate.latitude, coordinate.longitude, geoFenceController.breachReturnAltitude.rawValue)
                breachReturnOnClick = false
                altitudeEditor.edit(qsTr("Breach Return Point"), geoFenceController.breachReturnAltitude)
            }
            break
        }
    }

    /// Opens the altitude editor on a rally point just placed.
    function editRallyPointAltitude(point) {
        var facts = point ? point.textFieldFacts : []
        for (var i = 0; i < facts.length; i++) {
            if (facts[i].name === "RelativeAltitude") {
                altitudeEditor.edit(qsTr("Rally Point"), facts[i])
                return
            }
        }
    }

    // ---- deletions

    /// The index the item has now; -1 when it is gone. A confirmation removes the item it was opened for,
    /// also when the list changed meanwhile (a download, an edit elsewhere).
    function indexOfObject(list, object) {
        for (var i = 0; list && i < list.count; i++) {
            if (list.get(i) === object) return i
        }
        return -1
    }

    function deleteMissionItem(visualItemIndex) {
        if (visualItemIndex <= 0) {
            return
        }
        if (Date.now() < quickDeletionUntil) {
            missionController.removeVisualItem(visualItemIndex)
            return
        }
        var item = missionController.visualItems.get(visualItemIndex)
        ask(qsTr("Delete Confirmation"),
            qsTr("Are you sure you want to delete this mission item? (list index %1)").arg(visualItemIndex),
            qsTr("Confirm deletion"), qsTr("Cancel"),
            quickDeletionEnabled ? qsTr("Quick Deletion Mode: Unconfirmed within 3 minutes") : "",
            function(accepted, checked) {
                if (!accepted) return
                if (checked) quickDeletionUntil = Date.now() + quickDeletionPeriodMs
                var index = indexOfObject(missionController.visualItems, item)
                if (index > 0) missionController.removeVisualItem(index)
            })
    }

    function deleteRallyPoint(point) {
        ask(qsTr("Delete Confirmation"), qsTr("Are you sure you want to delete this rally point?"),
            qsTr("Confirm deletion"), qsTr("Cancel"), "",
            function(accepted) { if (accepted) rallyPointController.removePoint(point) })
    }

    function deleteBreachReturn() {
        ask(qsTr("Delete Confirmation"), qsTr("Are you sure you want to delete the breach return point?"),
            qsTr("Confirm deletion"), qsTr("Cancel"), "",
            function(accepted) { if (accepted) geoFenceController.breachReturnPoint = QtPositioning.coordinate() })
    }

    /// Asks, then deletes the fence shape it was opened for.
    function deleteFenceShape(circle, shape) {
        ask(qsTr("Delete Confirmation"),
            circle ? qsTr("Are you sure you want to delete this circular fence?") : qsTr("Are you sure you want to delete this polygon fence?"),
            qsTr("Confirm deletion"), qsTr("Cancel"), "",
            function(accepted) {
                if (!accepted) return
                var now = indexOfObject(circle ? geoFenceController.circles : geoFenceController.polygons, shape)
                if (now < 0) return
                if (circle) geoFenceController.deleteCircle(now)
                else geoFenceController.deletePolygon(now)
            })
    }

    /// The Delete key: the current item of the layer being edited.
    function deleteCurrent() {
        var focused = Window.activeFocusItem
        if (focused && (focused instanceof TextInput || focused instanceof TextEdit)) {
            return
        }
        switch (editingLayer) {
        case layerMission:
            if (missionController.currentPlanViewVIIndex > 0) {
                deleteMissionItem(missionController.currentPlanViewVIIndex)
            }
            break
        case layerRally:
            if (rallyPointController.supported && rallyPointController.currentRallyPoint) {
                deleteRallyPoint(rallyPointController.currentRallyPoint)
            }
            break
        case layerFence:
            if (!geoFenceController.supported) break
            for (var i = 0; i < geoFenceController.polygons.count; i++) {
                if (geoFenceController.polygons.get(i).interactive) { deleteFenceShape(false, geoFenceController.polygons.get(i)); return }
            }
            for (var j = 0; j < geoFenceController.circles.count; j++) {
                if (geoFenceController.circles.get(j).interactive) { deleteFenceShape(true, geoFenceController.circles.get(j)); return }
            }
            break
        }
    }

    Shortcut {
        sequence: "Delete"
        enabled: planView.visible
        onActivated: planView.deleteCurrent()
    }

    // ---- files

    function loadFromSelectedFile() { loadDialog.openIn(missionFolder, "") }
    function saveToSelectedFile() {
        if (readyFor(qsTr("Save"))) saveDialog.openIn(missionFolder, "")
    }
    function saveKmlToSelectedFile() {
        if (missionController.visualItems.count < 2) {
            showMessage(qsTr("KML"), qsTr("You need at least one item to create a KML."))
            return
        }
        kmlDialog.openIn(missionFolder, "")
    }
    /// The local path of a file URL from a file dialog.
    function localPath(url) {
        var text = url.toString()
        return text.startsWith("file://") ? decodeURIComponent(text.substring(7)) : text
    }
    function loadFile(path) {
        _planMasterController.loadFromFile(path)
        fitViewportToItems()
        missionController.setCurrentPlanViewSeqNum(0, true)
    }

    /// Where plans are saved, imported from and opened: the mission folder.
    readonly property string missionFolder: appSettings ? appSettings.missionSavePath : ""

    ZvtFileDialog {
        id: loadDialog
        objectName: "planLoadDialog"
        title: qsTr("Select Plan File")
        nameFilters: _planMasterController.loadNameFilters
        onAccepted: planView.loadFile(selectedPath)
    }
    ZvtFileDialog {
        id: saveDialog
        objectName: "planSaveDialog"
        title: qsTr("Save Plan")
        fileMode: saveFile
        nameFilters: _planMasterController.saveNameFilters
        hiddenNameRefusal: _planMasterController.hiddenNameRefusal
        onAccepted: _planMasterController.saveToFile(selectedPath)
    }
    ZvtFileDialog {
        id: kmlDialog
        objectName: "planKmlDialog"
        title: qsTr("Save KML")
        fileMode: saveFile
        nameFilters: [qsTr("KML Files (*.kml)")]
        onAccepted: _planMasterController.saveToKml(selectedPath)
    }

    // ---- controller

    PlanMasterController {
        id: _planMasterController
        objectName: "planViewController"
        flyView: false
        Component.onCompleted: {
            start()
            missionController.setCurrentPlanViewSeqNum(0, true)
        }
        onPromptForPlanUsageOnVehicleChange: planView.promptForPlanUsage()
    }

    Connections {
        target: planView.missionController
        function onNewItemsFromVehicle() {
            planView.fitViewportToItems()
            planView.missionController.setCurrentPlanViewSeqNum(0, true)
        }
    }

    Connections {
        target: planView.appSettings ? planView.appSettings.defaultMissionItemAltitude : null
        function onRawValueChanged() {
            if (planView.missionController.visualItems.count > 1) {
                planView.ask(qsTr("Apply new altitude"),
                             qsTr("You have changed the default altitude for mission items. Would you like to apply that altitude to all the items in the current mission?"),
                             qsTr("Yes"), qsTr("No"), "",
                             function(accepted) { if (accepted) planView.missionController.applyDefaultMissionAltitude() })
            }
        }
    }

    Connections {
        target: Zavolta.multiVehicleManager
        function onActiveVehicleChanged() {
            planView.addWaypointOnClick = false
            planView.addROIOnClick = false
            planView.breachReturnOnClick = false
        }
    }

    function promptForPlanUsage() {
        if (promptForPlanUsageShowing) {
            return
        }
        var managerVehicle = _planMasterController.managerVehicle
        var offline = managerVehicle && managerVehicle.isOfflineEditingVehicle
        var dirty = _planMasterController.dirty
        promptForPlanUsageShowing = true
        ask(offline ? qsTr("Plan View - Vehicle Disconnected") : qsTr("Plan View - Vehicle Changed"),
            offline ? qsTr("The vehicle associated with the plan in the Plan View is no longer available. What would you like to do with that plan?")
                    : qsTr("The plan being worked on in the Plan View is not from the current vehicle. What would you like to do with that plan?"),
            offline ? qsTr("Keep Current Plan") : qsTr("Keep Current Plan, Don't Update From Vehicle"),
            offline ? (dirty ? qsTr("Discard Unsaved Changes") : qsTr("Load New Plan From Vehicle"))
                    : (dirty ? qsTr("Discard Unsaved Changes, Load New Plan From Vehicle") : qsTr("Load New Plan From Vehicle")),
            "",
            function(accepted) {
                planView.promptForPlanUsageShowing = false
                if (accepted) {
                    if (!_planMasterController.offline) _planMasterController.dirty = true
                } else {
                    _planMasterController.showPlanFromManagerVehicle()
                }
            })
    }

    onVisibleChanged: {
        if (!visible) {
            return
        }
        if (Zavolta.flightMapPosition.isValid) planMap.center = Zavolta.flightMapPosition
        planMap.zoomLevel = Zavolta.flightMapZoom
        if (!containsItems) filePanel.visible = true
        shown()
    }

    // ---- screen

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }
    Plugin { id: mapPlugin; name: "Zavolta" }
    FlightMapType { map: planMap }

    Map {
        id: planMap
        objectName: "planMap"
        anchors.fill: parent
        plugin: mapPlugin
        center: Zavolta.flightMapPosition
        zoomLevel: Zavolta.flightMapZoom

        PlanMapItems {
            id: planMapItems
            planMasterController: _planMasterController
            editingLayer: planView.editingLayer
            onContextMenuRequested: function(kind, target, index) {
                itemMenu.kind = kind
                itemMenu.target = target
                itemMenu.index = index
                itemMenu.popup()
            }
        }

        TapHandler {
            objectName: "planMapTap"
            onTapped: function(eventPoint) { planView.mapClicked(planMap.toCoordinate(eventPoint.position)) }
        }
    }

    // The part of the map beside the panels, where the notice is seen.
    Item {
        anchors { left: filePanel.visible ? filePanel.right : toolStrip.right; right: rightPanel.left; top: parent.top; bottom: parent.bottom }
        MapTileNotice {
            map: planMap
            maximumWidth: parent.width - ScreenTools.defaultFontPixelWidth * 2
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.3
        }
    }

    ZvtMenu {
        id: itemMenu
        objectName: "planItemMenu"
        property string kind: ""
        property var target: null
        property int index: -1
        MenuItem {
            objectName: "planItemMenuDelete"
            text: qsTr("Delete")
            onTriggered: {
                if (itemMenu.kind === "mission") planView.deleteMissionItem(itemMenu.index)
                else if (itemMenu.kind === "rally") planView.deleteRallyPoint(itemMenu.target)
                else if (itemMenu.kind === "breachReturn") planView.deleteBreachReturn()
            }
        }
        MenuItem {
            objectName: "planItemMenuEditPosition"
            text: qsTr("Edit position")
            onTriggered: planView.editPosition(itemMenu.kind, itemMenu.target)
        }
    }

    /// Opens the coordinate editor for a mission item, a rally point or the breach return point.
    function editPosition(kind, target) {
        var component = Qt.createComponent("qrc:/qml/Zavolta/Controls/EditPositionDialog.qml")
        if (component.status !== Component.Ready) {
            console.warn("Edit position dialog not available:", component.errorString())
            return
        }
        var dialog = component.createObject(planView, {
            coordinate: kind === "breachReturn" ? geoFenceController.breachReturnPoint : target.coordinate
        })
        dialog.coordinateAccepted.connect(function(coordinate) {
            if (kind === "breachReturn") geoFenceController.breachReturnPoint = coordinate
            else target.coordinate = coordinate
        })
        dialog.open()
    }

    // Tool strip
    Rectangle {
        id: toolStrip
        objectName: "planToolStrip"
        anchors { left: parent.left; top: parent.top; margins: ScreenTools.defaultFontPixelWidth }
        width: toolColumn.implicitWidth + ScreenTools.defaultFontPixelWidth
        height: toolColumn.implicitHeight + ScreenTools.defaultFontPixelWidth
        radius: 4
        color: zvtPal.window
        opacity: 0.95

        readonly property bool multiRotor: planView.controllerVehicle && planView.controllerVehicle.multiRotor
        readonly property bool rover: planView.controllerVehicle && planView.controllerVehicle.rover

        Column {
            id: toolColumn
            anchors.centerIn: parent
            spacing: 2

            PlanToolButton {
                objectName: "toolFile"
                text: qsTr("File")
                checkable: true
                checked: filePanel.visible
                onClicked: filePanel.visible = !filePanel.visible
            }
            PlanToolButton {
                objectName: "toolTakeoff"
                text: qsTr("Takeoff")
                visible: planView.editingLayer === planView.layerMission && !toolStrip.rover
                         && !(planView.planViewSettings && planView.planViewSettings.takeoffItemNotRequired.rawValue)
                enabled: planView.missionController.isInsertTakeoffValid
                onClicked: planView.missionController.insertTakeoffItem(planMap.center, planView.insertIndex(), true)
            }
            PlanToolButton {
                objectName: "toolAdd"
                text: planView.editingLayer === planView.layerMission ? qsTr("Waypoint")
                      : (planView.editingLayer === planView.layerRally ? qsTr("Rally Point") : qsTr("Add Fence"))
                checkable: true
                enabled: planView.editingLayer !== planView.layerMission || planView.missionController.flyThroughCommandsAllowed
                checked: planView.editingLayer === planView.layerMission ? planView.addWaypointOnClick
                         : (planView.editingLayer === planView.layerRally ? planView.addRallyOnClick : planView.addFenceOnClick)
                onClicked: {
                    if (planView.editingLayer === planView.layerMission) {
                        planView.addWaypointOnClick = checked
                        if (checked) planView.addROIOnClick = false
                    } else if (planView.editingLayer === planView.layerRally) {
                        planView.addRallyOnClick = checked
                    } else {
                        planView.addFenceOnClick = checked
                        if (checked) {
                            planView.breachReturnOnClick = false
                            planView.addFenceCircleOnClick = false
                        }
                    }
                }
            }
            PlanToolButton {
                objectName: "toolFenceCircle"
                text: qsTr("Circle Fence")
                visible: planView.editingLayer === planView.layerFence
                enabled: planView.geoFenceController.supported
                checkable: true
                checked: planView.addFenceCircleOnClick
                onClicked: {
                    planView.addFenceCircleOnClick = checked
                    if (checked) {
                        planView.addFenceOnClick = false
                        planView.breachReturnOnClick = false
                    }
                }
            }
            PlanToolButton {
                objectName: "toolRoi"
                visible: (planView.editingLayer === planView.layerMission && planView.controllerVehicle
                          && planView.controllerVehicle.roiModeSupported) || planView.editingLayer === planView.layerFence
                text: planView.editingLayer === planView.layerFence ? qsTr("Breach Return")
                      : (planView.missionController.isROIActive ? qsTr("Cancel ROI") : qsTr("ROI"))
                checkable: planView.editingLayer === planView.layerFence || !planView.missionController.isROIActive
                checked: planView.editingLayer === planView.layerFence ? planView.breachReturnOnClick : planView.addROIOnClick
                enabled: planView.editingLayer === planView.layerFence ? planView.geoFenceController.supported
                                                                      : !planView.missionController.onlyInsertTakeoffValid
                onClicked: {
                    if (planView.editingLayer === planView.layerFence) {
                        planView.breachReturnOnClick = checked
                        if (checked) {
                            planView.addFenceOnClick = false
                            planView.addFenceCircleOnClick = false
                        }
                    } else if (planView.missionController.isROIActive) {
                        planView.missionController.insertCancelROIMissionItem(planView.insertIndex(), true)
                    } else {
                        planView.addROIOnClick = checked
                        if (checked) planView.addWaypointOnClick = false
                    }
                }
            }
            PlanToolButton {
                id: patternButton
                objectName: "toolPattern"
                visible: planView.editingLayer === planView.layerMission
                readonly property var names: planView.missionController.complexMissionItemNames
                text: names.length === 1 ? names[0] : qsTr("Pattern")
                enabled: planView.missionController.flyThroughCommandsAllowed && names.length > 0
                onClicked: {
                    if (names.length === 1) {
                        planView.insertPattern(names[0])
                    } else {
                        patternMenu.popup(patternButton, patternButton.width, 0)
                    }
                }
            }
            PlanToolButton {
                objectName: "toolLand"
                visible: planView.editingLayer === planView.layerMission
                text: toolStrip.multiRotor ? qsTr("Return")
                      : (planView.missionController.isInsertLandValid && planView.missionController.hasLandItem ? qsTr("Alt Land") : qsTr("Land"))
                enabled: planView.missionController.isInsertLandValid
                onClicked: planView.missionController.insertLandItem(planMap.center, planView.insertIndex(), true)
            }
            PlanToolButton {
                objectName: "toolUpload"
                text: qsTr("Upload")
                visible: !_planMasterController.offline
                enabled: !_planMasterController.syncInProgress
                flashing: _planMasterController.planEditContext === 2 && !_planMasterController.editorMatchesVehicle
                onClicked: planView.requestUpload()
            }
        }
    }

    /// The part of the map no panel covers, in the view's coordinates: right of the tool strip or the open file
    /// panel, left of the item list, above the terrain status while that shows.
    readonly property rect freeMapArea: {
        var margin = ScreenTools.defaultFontPixelWidth
        var left = (filePanel.visible ? filePanel.x + filePanel.width : toolStrip.x + toolStrip.width) + margin
        var right = rightPanel.x - margin
        var bottom = (terrainStatus.visible ? terrainStatus.y : height) - margin
        return Qt.rect(left, margin, Math.max(right - left, 0), Math.max(bottom - margin, 0))
    }
    /// The centre of the free part of the map: where a new pattern is placed.
    function freeMapCenter() {
        var area = freeMapArea
        return planMap.toCoordinate(Qt.point(area.x + area.width / 2, area.y + area.height / 2), false)
    }

    function insertPattern(name) {
        missionController.insertComplexMissionItem(name, freeMapCenter(), insertIndex(), true)
    }

    ZvtMenu {
        id: patternMenu
        objectName: "patternMenu"
        title: qsTr("Create complex pattern:")
        Repeater {
            model: planView.missionController.complexMissionItemNames
            delegate: MenuItem {
                objectName: "patternMenu_" + index
                text: modelData
                onTriggered: planView.insertPattern(modelData)
            }
        }
    }

    // Layer tabs and item list
    ColumnLayout {
        id: rightPanel
        objectName: "planRightPanel"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom; margins: ScreenTools.defaultFontPixelWidth }
        width: Math.min(ScreenTools.defaultFontPixelWidth * 40, planView.width * 0.35)
        spacing: 0

        TabBar {
            id: layerTabs
            objectName: "planLayerTabs"
            Layout.fillWidth: true
            currentIndex: planView.editingLayer - 1
            TabButton { objectName: "layerMission"; text: qsTr("Mission"); onClicked: planView.editingLayer = planView.layerMission }
            TabButton { objectName: "layerFence"; text: qsTr("Fence"); onClicked: planView.editingLayer = planView.layerFence }
            TabButton { objectName: "layerRally"; text: qsTr("Rally"); onClicked: planView.editingLayer = planView.layerRally }
        }
        PlanItemList {
            Layout.fillWidth: true
            Layout.fillHeight: true
            planMasterController: _planMasterController
            editingLayer: planView.editingLayer
            onDeleteRequested: function(visualItemIndex) { planView.deleteMissionItem(visualItemIndex) }
            onFenceShapeDeleteRequested: function(circle, shape) { planView.deleteFenceShape(circle, shape) }
            onBreachReturnDeleteRequested: planView.deleteBreachReturn()
            onRallyPointDeleteRequested: function(point) { planView.deleteRallyPoint(point) }
        }
    }

    TerrainStatus {
        id: terrainStatus
        visible: planView.missionController.visualItems.count > 1
                 && !(planView.planViewSettings && !planView.planViewSettings.showMissionItemStatus.rawValue)
        anchors { right: rightPanel.left; bottom: parent.bottom; margins: ScreenTools.defaultFontPixelWidth }
        anchors.left: filePanel.visible ? filePanel.right : toolStrip.right
        missionController: planView.missionController
        tools: planView.terrainStatusTools
    }

    // Over the middle of the free part of the map, where the shape it starts is drawn.
    PlanShapeTools {
        id: shapeTools
        x: planView.freeMapArea.x + Math.max((planView.freeMapArea.width - width) / 2, 0)
        y: ScreenTools.defaultFontPixelHeight * 3
        missionItem: planView.editingLayer === planView.layerMission ? missionController.currentPlanViewItem : null
        map: planMap
        freeArea: planView.freeMapArea
    }

    // The banner while the plan in the editor differs from the vehicle's.
    Rectangle {
        objectName: "planDiffersBanner"
        visible: _planMasterController.planEditContext === 2 && !_planMasterController.editorMatchesVehicle
                 && Zavolta.multiVehicleManager && Zavolta.multiVehicleManager.activeVehicle !== null
        anchors { top: parent.top; horizontalCenter: parent.horizontalCenter; margins: ScreenTools.defaultFontPixelWidth }
        width: diffText.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
        height: diffText.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
        radius: 4
        color: zvtPal.colorOrange
        Label { id: diffText; anchors.centerIn: parent; text: qsTr("Local route has been modified (differing from the vehicle)"); color: "black" }
    }

    // File panel
    Rectangle {
        id: filePanel
        objectName: "planFilePanel"
        visible: false
        anchors { left: toolStrip.right; top: parent.top; bottom: parent.bottom; margins: ScreenTools.defaultFontPixelWidth }
        width: Math.min(ScreenTools.defaultFontPixelWidth * 60, planView.width * 0.45)
        radius: 4
        color: zvtPal.window
        opacity: 0.97
        ScrollView {
            anchors.fill: parent
            anchors.margins: ScreenTools.defaultFontPixelWidth
            contentWidth: availableWidth
            Loader {
                width: parent.width
                sourceComponent: planView.filePanelContent
            }
        }
    }

    Component {
        id: plainFilePanel
        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight / 2
            Button {
                objectName: "planOpenFile"
                text: qsTr("Open...")
                enabled: !_planMasterController.syncInProgress
                onClicked: planView.loadFromSelectedFile()
            }
            PlanCurrentPlanSection { planView: planView; Layout.fillWidth: true }
            PlanVehicleSection { planView: planView; Layout.fillWidth: true }
        }
    }

    PlanAltitudeEditor { id: altitudeEditor }

    Dialog {
        id: messageDialog
        objectName: "planMessageDialog"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        width: Math.min(planView.width * 0.6, ScreenTools.defaultFontPixelWidth * 64)
        Label {
            id: messageText
            objectName: "planMessageText"
            width: parent.width
            wrapMode: Text.WordWrap
        }
    }
}

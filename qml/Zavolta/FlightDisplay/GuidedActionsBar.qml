import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtPositioning

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../Controls"

// The guided actions the vehicle's firmware supports. Each one asks for confirmation first; nothing is sent
// before the operator confirms, and then only to the vehicle the question was asked for.
Rectangle {
    id: root
    objectName: "guidedActions"
    implicitWidth: column.implicitWidth + 16
    implicitHeight: column.implicitHeight + 16

    // The panel takes its clicks: none reaches the map under it.
    PanelInputSink {}
    radius: 6
    color: "#c0202020"
    // Drawn only while it offers an action: an empty panel would be a bare square over the map.
    visible: vehicle !== null && (takeoffAvailable || landAvailable || rtlAvailable || pauseAvailable
                                  || changeAltitudeAvailable || mapClickActionsAvailable)

    property var vehicle: null
    property var flyViewSettings: null
    property var flyViewOptions: null
    /// Where the map was clicked for a go-to or an orbit.
    property var clickCoordinate: QtPositioning.coordinate()
    /// Where the last go-to sends the vehicle, until it gets there, another go-to is sent, or it no longer goes
    /// there: another guided action, a flight mode other than the go-to's, or disarming.
    property var gotoTarget: QtPositioning.coordinate()
    /// How near the target the vehicle has reached it (metres, horizontally).
    readonly property real gotoReachedDistance: 3
    /// The action waiting for confirmation ("" when none).
    property string pendingAction: ""
    /// The confirmation dialog: its action code, action data and message while it is open.
    readonly property alias confirmDialog: confirmDialog

    // Action codes, as the confirmation dialog reports them.
    readonly property int actionRTL: 1
    readonly property int actionLand: 2
    readonly property int actionTakeoff: 3
    readonly property int actionArm: 4
    readonly property int actionPause: 5
    readonly property int actionChangeAltitude: 6
    readonly property int actionOrbit: 7
    readonly property int actionGoto: 8
    readonly property int actionSetWaypoint: 9
    readonly property int actionStartMission: 12
    readonly property int actionContinueMission: 13
    readonly property var _actionCodes: ({
        takeoff: actionTakeoff, land: actionLand, rtl: actionRTL, pause: actionPause,
        changeAltitude: actionChangeAltitude, goto: actionGoto, orbit: actionOrbit
    })

    readonly property bool rcOk: !(Zavolta.corePlugin && Zavolta.corePlugin.options.guidedActionsRequireRCRSSI)
                                 || (vehicle && vehicle.rcRSSI > 0 && vehicle.rcRSSI <= 100)
    // A replayed vehicle is a recording: it takes no command.
    readonly property bool usable: vehicle !== null && rcOk && !vehicle.vehicleLinkManager.communicationLost
                                   && !vehicle.vehicleLinkManager.primaryLinkIsLogReplay
    readonly property bool flying: vehicle !== null && vehicle.armed
    readonly property bool takeoffAvailable: usable && !flying && vehicle.guidedTakeoffSupported
    readonly property bool landAvailable: usable && flying && vehicle.guidedModeSupported
    readonly property bool rtlAvailable: usable && flying && vehicle.guidedModeSupported
    readonly property bool pauseAvailable: usable && flying && vehicle.pauseVehicleSupported
    readonly property bool changeAltitudeAvailable: usable && flying && vehicle.guidedModeSupported
    readonly property bool gotoAvailable: usable && flying && vehicle.guidedModeSupported
    readonly property bool orbitAvailable: usable && flying && vehicle.orbitModeSupported
                                           && (!flyViewOptions || flyViewOptions.guidedBarShowOrbit)
    readonly property bool mapClickActionsAvailable: gotoAvailable || orbitAvailable

    readonly property real minimumAltitude: flyViewSettings ? flyViewSettings.guidedMinimumAltitude.rawValue : 2
    readonly property real maximumAltitude: flyViewSettings ? flyViewSettings.guidedMaximumAltitude.rawValue : 121.92

    /// The edition's no-fly-zone manager; null without the edition.
    function _zones() {
        return ApplicationWindow.window && ApplicationWindow.window._noFlyZone ? ApplicationWindow.window._noFlyZone() : null
    }

    /// The guided altitude ceiling now: the setting, lowered to the edition's height limit while one applies.
    function altitudeCeiling() {
        var zones = _zones()
        var limit = zones && vehicle ? zones.getCurrentLimitHeight() : -1
        return limit > 0 ? Math.min(maximumAltitude, limit) : maximumAltitude
    }

    readonly property var _titles: ({
        takeoff: qsTr("Takeoff"), land: qsTr("Land"), rtl: qsTr("Return"), pause: qsTr("Pause"),
        changeAltitude: qsTr("Change Altitude"), goto: qsTr("Go To Location"), orbit: qsTr("Orbit")
    })
    readonly property var _messages: ({
        takeoff: qsTr("Takeoff from ground and hold position."),
        land: qsTr("Land the vehicle at the current position."),
        rtl: qsTr("Return to the launch position of the vehicle."),
        pause: qsTr("Pause the vehicle at its current position."),
        changeAltitude: qsTr("Change the altitude of the vehicle up or down."),
        goto: qsTr("Move the vehicle to the selected location."),
        orbit: qsTr("Orbit the vehicle around the selected location.")
    })

    /// The vehicle the open question is asked for.
    VehicleQuestion {
        id: question
        onGone: confirmDialog.confirmCancelled()
    }

    /// Asks for confirmation of an action; returns false when it cannot be offered now.
    function request(action) {
        if (!vehicle) {
            return false
        }
        if (action === "goto" && vehicle && clickCoordinate.isValid) {
            var maxDistance = flyViewSettings ? flyViewSettings.maxGoToLocationDistance.rawValue : 1000
            if (vehicle.coordinate.distanceTo(clickCoordinate) > maxDistance) {
                ApplicationWindow.window._showMessageDialog(_titles.goto,
                    qsTr("Going to a location more than %1 m away is not allowed.").arg(maxDistance))
                return false
            }
        }
        // In Guided mode already, a go-to needs no confirmation unless the setting asks for one.
        if (action === "goto" && vehicle && vehicle.guidedMode && flyViewSettings
                && flyViewSettings.goToLocationRequiresConfirmInGuided.rawValue === false) {
            question.ask(vehicle)
            confirmDialog.actionName = action
            _execute()
            return true
        }
        question.ask(vehicle)
        pendingAction = action
        confirmDialog.actionName = action
        confirmText.text = Qt.binding(function() { return question.named(root._messages[action]) })
        altitudeRow.visible = action === "takeoff" || action === "changeAltitude" || action === "orbit"
        var ceiling = altitudeCeiling()
        if (action === "takeoff") {
            altitudeSlider.from = Math.max(minimumAltitude, vehicle.minimumTakeoffAltitudeMeters())
            altitudeSlider.to = ceiling
            altitudeSlider.value = Math.max(altitudeSlider.from, Math.min(10, ceiling))
            altitudeLabel.text = qsTr("Altitude (m)")
        } else if (action === "changeAltitude") {
            var current = vehicle.altitudeRelative.rawValue
            altitudeSlider.from = minimumAltitude
            altitudeSlider.to = ceiling
            altitudeSlider.value = isNaN(current) ? minimumAltitude : Math.max(minimumAltitude, Math.min(current, ceiling))
            altitudeLabel.text = qsTr("Altitude (m)")
        } else if (action === "orbit") {
            altitudeSlider.from = 10
            altitudeSlider.to = 500
            altitudeSlider.value = 50
            altitudeLabel.text = qsTr("Radius (m)")
        }
        confirmDialog.title = _titles[action]
        confirmDialog.action = _actionCodes[action]
        confirmDialog.actionData = action === "goto" || action === "orbit" ? clickCoordinate : undefined
        confirmDialog.message = question.named(_messages[action])
        confirmDialog.open()
        return true
    }

    function _execute() {
        // A dialog shown again after a cancellation still carries its action.
        var action = confirmDialog.actionName
        pendingAction = ""
        confirmDialog.actionName = ""
        // The vehicle asked for, also after another became active; none once it is gone.
        var asked = question.take()
        if (!asked) {
            return
        }
        console.info("Guided action confirmed:", action, "for vehicle", asked.id)
        if (asked === vehicle) {
            gotoTarget = QtPositioning.coordinate()
        }
        switch (action) {
        case "takeoff": asked.guidedModeTakeoff(Math.min(altitudeSlider.value, altitudeCeiling())); break
        case "land": asked.guidedModeLand(); break
        case "rtl": asked.guidedModeRTL(false); break
        case "pause": asked.pauseVehicle(); break
        case "changeAltitude":
            asked.guidedModeChangeAltitude(Math.min(altitudeSlider.value, altitudeCeiling()) - asked.altitudeRelative.rawValue, false)
            break
        case "goto":
            asked.guidedModeGotoLocation(clickCoordinate,
                                         flyViewSettings ? flyViewSettings.forwardFlightGoToLocationLoiterRad.rawValue : 80)
            if (asked === vehicle) {
                gotoTarget = clickCoordinate
            }
            break
        case "orbit": asked.guidedModeOrbit(clickCoordinate, altitudeSlider.value, asked.altitudeAMSL.rawValue); break
        default: break
        }
    }

    Connections {
        target: root.vehicle
        function onCoordinateChanged() {
            if (root.gotoTarget.isValid && root.vehicle.coordinate.distanceTo(root.gotoTarget) < root.gotoReachedDistance) {
                root.gotoTarget = QtPositioning.coordinate()
            }
        }
        function onArmedChanged() {
            if (!root.vehicle.armed) {
                root.gotoTarget = QtPositioning.coordinate()
            }
        }
        function onFlightModeChanged() {
            var gotoMode = root.vehicle.gotoFlightMode
            if (gotoMode !== "" ? root.vehicle.flightMode !== gotoMode : !root.vehicle.guidedMode) {
                root.gotoTarget = QtPositioning.coordinate()
            }
        }
    }
    onVehicleChanged: gotoTarget = QtPositioning.coordinate()

    ZvtPalette { id: zvtPal }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 4

        Repeater {
            model: [
                { action: "takeoff", available: root.takeoffAvailable },
                { action: "land", available: root.landAvailable },
                { action: "rtl", available: root.rtlAvailable },
                { action: "pause", available: root.pauseAvailable },
                { action: "changeAltitude", available: root.changeAltitudeAvailable }
            ]
            delegate: Button {
                required property var modelData
                objectName: "guided_" + modelData.action
                Layout.fillWidth: true
                visible: modelData.available
                text: root._titles[modelData.action]
                onClicked: root.request(modelData.action)
            }
        }
        Label {
            visible: root.mapClickActionsAvailable
            text: qsTr("Click the map to go to or orbit a location")
            color: "white"
            font.pointSize: ScreenTools.smallFontPointSize
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 16
            wrapMode: Text.WordWrap
        }
    }

    Dialog {
        id: confirmDialog
        objectName: "guidedConfirmDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: ScreenTools.defaultFontPixelWidth * 44
        closePolicy: Popup.CloseOnEscape

        property int action: 0
        property var actionData
        /// The vehicle the question is asked for.
        readonly property var vehicle: question.vehicle
        property string message: ""
        /// The action confirmed by Accept; kept while a cancelled dialog may be shown again.
        property string actionName: ""

        /// Drops the action without carrying it out; shown again, it still asks for the same vehicle.
        function confirmCancelled() {
            close()
            root.pendingAction = ""
        }

        ColumnLayout {
            width: parent.width
            Label { id: confirmText; objectName: "guidedConfirmText"; Layout.fillWidth: true; wrapMode: Text.WordWrap; textFormat: Text.PlainText }
            RowLayout {
                id: altitudeRow
                Label { id: altitudeLabel }
                Slider {
                    id: altitudeSlider
                    objectName: "guidedAltitude"
                    Layout.fillWidth: true
                    stepSize: 1
                    // Dragged to the edition's height limit: its banner says why the slider stops there.
                    onMoved: {
                        var zones = root._zones()
                        if (zones && root.vehicle && root.confirmDialog.actionName !== "orbit" && zones.isOverLimitHeight(value, true)) {
                            value = root.altitudeCeiling()
                        }
                    }
                }
                Label { textFormat: Text.PlainText; text: Math.round(altitudeSlider.value) }
            }
        }
        footer: DialogButtonBox {
            Button { objectName: "guidedConfirm"; text: qsTr("Confirm"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { objectName: "guidedCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: root._execute()
        onRejected: { root.pendingAction = ""; actionName = ""; question.clear() }
    }
}

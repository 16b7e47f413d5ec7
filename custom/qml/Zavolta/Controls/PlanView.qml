import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0 as Mrv

import "qrc:/qml/Zavolta/PlanView"
// The edition's own pieces beside this file (relative lookups resolve against the core path it replaces).
import "qrc:/Custom/qml/Zavolta/Controls"
import "qrc:/Plugins/AltitudeCorrector/qml"

// The edition's plan view: its toolbar above the plan screen, the plan library in the file panel, the
// no-fly-zone check before an upload, quick deletion, the reminder to switch to the vehicle's plan and the
// altitude corrector.
Item {
    id: root
    objectName: "mrvPlanView"

    readonly property alias planView: body
    readonly property alias planMasterController: body.planMasterController
    property bool planSwitchReminderShowing: false
    property bool planSwitchReminderPending: false

    /// Leaves the plan view (the toolbar's "Exit Plan").
    signal exitRequested()

    /// The edition's no-fly-zone manager; a stand-in registered in the core's module (the view's tests) first.
    function noFlyZone() {
        if (typeof NoFlyZone !== "undefined" && NoFlyZone) {
            return NoFlyZone
        }
        return typeof Mrv.NoFlyZone !== "undefined" && Mrv.NoFlyZone ? Mrv.NoFlyZone : null
    }

    function openPlanSwitchReminder() {
        if (planSwitchReminderShowing) {
            return
        }
        planSwitchReminderShowing = true
        body.ask(qsTr("Scheduled Switch Reminder"),
                 qsTr("The plan you are editing does not belong to the current vehicle. Do you want to switch to it?"),
                 qsTr("Switch to vehicle"), qsTr("Continue the current plan"), qsTr("Do not ask again within 3 minutes"),
                 function(accepted, checked) {
                     root.planSwitchReminderShowing = false
                     root.planMasterController.applyPlanSwitchReminder(accepted, checked)
                 })
    }

    PlanViewToolBar {
        id: toolBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        planView: body
        onExitRequested: root.exitRequested()
    }

    PlanViewBody {
        id: body
        anchors { left: parent.left; right: parent.right; top: toolBar.bottom; bottom: parent.bottom }
        quickDeletionEnabled: true
        // The altitude corrector, beside the plan's terrain profile.
        terrainStatusTools: Component {
            AltitudeCorrectorIndicator { planMasterController: root.planMasterController }
        }
        filePanelContent: libraryPanel
        uploadGuard: function(controller) {
            var zones = root.noFlyZone()
            if (!zones) {
                return ""
            }
            // The manager reads the route of the plan view's controller: a library plan is handed over for the
            // question only.
            var other = controller && controller !== root.planMasterController
            if (other) zones.setPlanMasterControllerPlanView(controller)
            var inZone = zones.isInNoFlyZone()
            if (other) zones.setPlanMasterControllerPlanView(root.planMasterController)
            return inZone
                    ? qsTr("The flight route includes a no-fly zone; uploading is prohibited. Please exit the no-fly zone and replan the route.")
                    : ""
        }
        onShown: {
            var controller = root.planMasterController
            controller.planViewSessionStart()
            if (controller.planEditContext === 2 && controller.containsItems) {
                body.fitViewportToItems()
            }
            if (root.planSwitchReminderPending) {
                root.planSwitchReminderPending = false
                root.openPlanSwitchReminder()
            } else if (controller.planEditContext === 1 && !controller.offline && !root.planSwitchReminderShowing) {
                root.openPlanSwitchReminder()
            }
        }
    }


    Component.onCompleted: {
        var zones = noFlyZone()
        if (zones) zones.setPlanMasterControllerPlanView(planMasterController)
        _storeController()
    }

    // The main window's globals carry the controller to the edition's map layers.
    readonly property var _window: ApplicationWindow.window
    on_WindowChanged: _storeController()
    function _storeController() {
        if (_window && _window.globals && _window.globals.planMasterControllerPlanView !== planMasterController) {
            _window.globals.planMasterControllerPlanView = planMasterController
        }
    }

    Connections {
        target: root.planMasterController
        function onPromptPlanSwitchToActiveVehicle() {
            if (!root.visible || !body.visible) {
                root.planSwitchReminderPending = true
            } else {
                root.openPlanSwitchReminder()
            }
        }
        function onPlanFileSwitched() { body.fitViewportToItems() }
    }

    Component {
        id: libraryPanel
        PlanLibraryPanel { planView: body }
    }
}

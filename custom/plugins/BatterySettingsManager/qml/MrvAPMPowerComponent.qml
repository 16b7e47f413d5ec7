import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0
import Custom.Widgets 1.0

// The edition's power page behind the core's power component: the vehicle's battery group with its module
// selector and the two battery panels.
Item {
    id: root
    objectName: "powerSetup"

    property var vehicleComponent: null

    readonly property var vehicle: controller.vehicle
    readonly property var batteryGroup: typeof BatterySettings !== "undefined" && vehicle
                                        ? BatterySettings.getBatteryGroup(vehicle) : null
    readonly property var flightController: typeof FlightControllerManagerPlugin !== "undefined" && vehicle
                                            ? FlightControllerManagerPlugin.getFlightController(vehicle) : null
    readonly property var rebooter: typeof RebootManagerPlugin !== "undefined" && vehicle
                                    ? RebootManagerPlugin.getRebooter(vehicle) : null

    FactPanelController { id: controller }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    function _banner(text) {
        var window = root.Window.window
        if (window && typeof window.showBannerMessage === "function") {
            window.showBannerMessage(text)
        }
    }

    MrvRemoteConfigChecker {
        id: remoteChecker
        activeVehicle: root.vehicle
        checkOnVisible: true
    }

    Connections {
        target: root.rebooter
        ignoreUnknownSignals: true
        function onRebootStateChanged() {
            var id = root.vehicle ? root.vehicle.id : 0
            // Rebooter.RebootStateTimeout and Rebooter.RebootStateError
            if (root.rebooter.rebootState === 4) {
                root._banner(qsTr("Vehicle [%1]: Power: Reboot failed").arg(id))
            } else if (root.rebooter.rebootState === 3) {
                root._banner(qsTr("Vehicle [%1]: Power: Reboot timed out").arg(id))
            }
        }
    }

    Timer {
        id: scrollTimer
        interval: 200
        onTriggered: flickable.contentY = Math.max(0, flickable.contentHeight - flickable.height)
    }

    Flickable {
        id: flickable
        objectName: "powerSetupFlickable"
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        contentWidth: width
        contentHeight: groupPanel.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}

        BatteryGroupPanel {
            id: groupPanel
            width: flickable.width
            height: Math.max(implicitHeight, flickable.height)
            batteryGroup: root.batteryGroup
            controller: controller
            vehicle: root.vehicle
            flightController: root.flightController
            loading: remoteChecker.rs !== null && remoteChecker.loading
            onContentShown: scrollTimer.restart()
        }
    }

    BatteryCalibration {
        visible: false
        controller: controller
    }

    Component.onCompleted: {
        var window = root.Window.window
        if (window && typeof window.showIsSimulationPopup === "function") {
            window.showIsSimulationPopup()
        }
    }
}

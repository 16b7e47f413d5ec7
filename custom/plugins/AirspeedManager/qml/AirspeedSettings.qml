import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

import Zavolta.FactSystem 1.0
import Morvane.Plugins.QmlModes 1.0
import Custom.Widgets 1.0

// The airspeed page inside the sensors page of ArduPilot fixed-wing and VTOL vehicles: the use of airspeed data,
// its automatic calibration, the sensor kinds as tiles and the way to the in-flight calibration.
Item {
    id: root
    objectName: "airspeedSettings"

    property var vehicle: null
    /// The sensors page's controller (the page offers it a status text area and a progress bar).
    property var sensorsController: null
    readonly property string defaultStatusText: qsTr("Start the individual calibration steps by clicking one of the buttons to the left.")

    readonly property var settings: typeof AirspeedManagerPlugin !== "undefined" && vehicle
                                    ? AirspeedManagerPlugin.getAirspeedSettings(vehicle) : null
    readonly property var rebooter: typeof RebootManagerPlugin !== "undefined" && vehicle
                                    ? RebootManagerPlugin.getRebooter(vehicle) : null
    // MrvAirspeedSettings.SetupState and Rebooter.RebootState values
    readonly property bool running: settings !== null && settings.setupState === 1
    readonly property bool rebooting: rebooter !== null && (rebooter.rebootState === 1 || rebooter.rebootState === 2)
    readonly property var useFact: controller.parameterExists(-1, "ARSPD_USE") ? controller.getParameterFact(-1, "ARSPD_USE", false) : null
    readonly property var autoCalFact: controller.parameterExists(-1, "ARSPD_AUTOCAL") ? controller.getParameterFact(-1, "ARSPD_AUTOCAL", false) : null

    FactPanelController { id: controller }

    function _banner(text) {
        var window = root.Window.window
        if (window && typeof window.showBannerMessage === "function") {
            window.showBannerMessage(qsTr("Vehicle [%1]: %2").arg(root.vehicle ? root.vehicle.id : 0).arg(text))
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
            if (root.rebooter.rebootState === 4) {
                root._banner(qsTr("Airspeed configuration: Vehicle reboot failed"))
            } else if (root.rebooter.rebootState === 3) {
                root._banner(qsTr("Airspeed configuration: Vehicle reboot timeout"))
            }
        }
    }
    Connections {
        target: root.settings
        ignoreUnknownSignals: true
        function onSetupStateChanged() {
            if (root.settings.setupState === 3) {
                root._banner(qsTr("Airspeed meter configuration failed"))
            } else if (root.settings.setupState === 2) {
                root._banner(qsTr("The Airspeed configuration has timed out"))
            }
        }
    }

    function _simulationNotice() {
        if (visible && vehicle && vehicle.isSimulation) {
            var window = root.Window.window
            if (window && typeof window.showIsSimulationPopup === "function") {
                window.showIsSimulationPopup()
            }
        }
    }
    onVisibleChanged: _simulationNotice()
    Component.onCompleted: _simulationNotice()

    Loading {
        id: loadingPopup
        visible: root.running || root.rebooting
        text: root.rebooting ? qsTr("Rebooting") : qsTr("Configuring airspeed parameters")
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 8
        contentHeight: content.implicitHeight
        clip: true
        enabled: !(remoteChecker.rs !== null && remoteChecker.loading)

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 10
            enabled: !root.running

            Switch {
                objectName: "useAirspeedSwitch"
                text: qsTr("Flight Control Using Airspeed Data") + "\u200C"
                checked: root.useFact ? root.useFact.rawValue !== 0 : false
                onToggled: if (root.settings) root.settings.setUseAirspeed(checked)
            }
            Switch {
                objectName: "autoCalSwitch"
                visible: root.autoCalFact !== null
                text: qsTr("Automatically calibrate airspeed")
                checked: root.autoCalFact ? root.autoCalFact.rawValue !== 0 : false
                onToggled: if (root.settings) root.settings.setAirspeedAutoCal(checked)
            }
            Label { text: qsTr("Select Airspeed First \u2014 Reboot Required After Selection") }
            GridLayout {
                columns: 3
                Repeater {
                    model: root.settings ? root.settings.airspeedList : null
                    Rectangle {
                        required property var object
                        required property int index
                        objectName: "airspeedTile_" + index
                        width: 180
                        height: 160
                        radius: 4
                        color: root.settings && root.settings.currentIndex === index ? "#3a86ff" : "#303030"
                        ColumnLayout {
                            anchors.centerIn: parent
                            Image { source: object.image; Layout.alignment: Qt.AlignHCenter; sourceSize.width: 140 }
                            Label { textFormat: Text.PlainText; text: object.name; color: "white"; Layout.alignment: Qt.AlignHCenter }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                if (!root.settings || root.settings.currentIndex === index || root.running) {
                                    return
                                }
                                root.settings.currentIndex = index
                            }
                        }
                    }
                }
            }
            Button {
                objectName: "gotoAirspeedCalibration"
                text: qsTr("Go to airspeed calibration")
                onClicked: {
                    var window = root.Window.window
                    if (window && typeof window.showFlyView === "function") {
                        window.showFlyView()
                    } else if (window && typeof window.showView === "function") {
                        window.showView("fly")
                    }
                    if (root.settings) {
                        root.settings.gotoFlyProperties()
                    }
                }
            }
            Label { text: qsTr("Airspeed calibration entrance:") }
            Label { text: qsTr("Flight View > Properties > AS Calibrate") }

            // Offered to the sensors page, not shown.
            ColumnLayout {
                visible: false
                TextArea { textFormat: Text.PlainText; objectName: "airspeedStatusText"; text: root.defaultStatusText }
                ProgressBar { objectName: "airspeedProgress"; from: 0; to: 1 }
            }
        }
    }
}

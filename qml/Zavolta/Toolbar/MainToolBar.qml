import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../Controls"

// The top bar: the view switcher, the connection state, the vehicle selector and the vehicle's indicators.
Rectangle {
    id: root
    objectName: "mainToolBar"
    implicitHeight: ScreenTools.defaultFontPixelHeight * 3 * (Zavolta.corePlugin ? Zavolta.corePlugin.options.toolbarHeightMultiplier : 1)
    color: zvtPal.toolbarBackground

    property string currentView: "fly"
    signal viewRequested(string name)
    signal settingsPageRequested(string title)

    readonly property var vehicleManager: Zavolta.multiVehicleManager
    readonly property var activeVehicle: vehicleManager ? vehicleManager.activeVehicle : null
    readonly property bool communicationLost: activeVehicle ? activeVehicle.vehicleLinkManager.communicationLost : false
    /// "Disconnected", "Connected" or "Communication Lost": what the connection label shows.
    readonly property string connectionState: !activeVehicle ? qsTr("Disconnected")
                                              : (communicationLost ? qsTr("Communication Lost") : qsTr("Connected"))
    /// The views offered: only those whose screens exist.
    readonly property var views: [
        { name: "fly", title: qsTr("Fly") },
        { name: "plan", title: qsTr("Plan") },
        { name: "setup", title: qsTr("Vehicle Setup") },
        { name: "analyze", title: qsTr("Analyze") },
        { name: "settings", title: qsTr("Settings") }
    ]

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: ScreenTools.defaultFontPixelWidth
        anchors.rightMargin: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelWidth

        ViewSwitcher {
            Layout.fillHeight: true
            spacing: ScreenTools.defaultFontPixelWidth
            currentView: root.currentView
            views: root.views
            onViewRequested: function(name) { root.viewRequested(name) }
            onSettingsPageRequested: function(title) { root.settingsPageRequested(title) }
        }

        Rectangle { width: 1; Layout.fillHeight: true; Layout.margins: 4; color: zvtPal.text; opacity: 0.4 }

        Label {
            textFormat: Text.PlainText
            objectName: "connectionState"
            text: root.connectionState
            color: root.communicationLost ? zvtPal.colorRed : (root.activeVehicle ? zvtPal.colorGreen : zvtPal.text)
            font.bold: root.communicationLost
            // A long press on the vehicle's state opens its set-up while the shortcut is on.
            TapHandler {
                enabled: root.activeVehicle !== null && Zavolta.settingsManager
                         && Zavolta.settingsManager.appSettings.shortcutToolBarVehicleLongpressUAVSettings.rawValue === true
                onLongPressed: root.viewRequested("setup")
            }
        }

        ComboBox {
            id: vehicleSelector
            objectName: "vehicleSelector"
            visible: root.vehicleManager && root.vehicleManager.vehicles.count > 1
            model: root.vehicleManager ? root.vehicleManager.vehicles : null
            textRole: ""
            displayText: root.activeVehicle ? qsTr("Vehicle %1").arg(root.activeVehicle.id) : ""
            delegate: ItemDelegate {
                required property var object
                required property int index
                width: vehicleSelector.width
                text: qsTr("Vehicle %1").arg(object.id)
                onClicked: root.vehicleManager.activeVehicle = object
            }
        }

        Item { Layout.fillWidth: true }

        FlightModeIndicator {
            vehicle: root.activeVehicle
        }

        ToolbarIndicator {
            id: armedIndicator
            objectName: "armedIndicator"
            visible: root.activeVehicle !== null
            text: root.activeVehicle && root.activeVehicle.armed ? qsTr("Armed") : qsTr("Disarmed")
            textColor: root.activeVehicle && root.activeVehicle.armed ? zvtPal.colorRed : zvtPal.colorGreen
            // A replayed vehicle is a recording: nothing to arm.
            panel: root.activeVehicle && root.activeVehicle.vehicleLinkManager.primaryLinkIsLogReplay ? null : armComponent
            Component {
                id: armComponent
                ColumnLayout {
                    id: armPanel
                    // The question is asked for the vehicle active when it opened, and the answer goes to it.
                    readonly property bool confirming: question.asking
                    property bool askedArm: true
                    readonly property bool arm: confirming ? askedArm : !(root.activeVehicle && root.activeVehicle.armed)
                    VehicleQuestion {
                        id: question
                        onGone: armedIndicator.closePanel()
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "armQuestionText"
                        text: armPanel.confirming ? question.named(armPanel.arm ? qsTr("Arm the vehicle?") : qsTr("Disarm the vehicle?"))
                                                  : (armPanel.arm ? qsTr("The vehicle is disarmed.") : qsTr("The vehicle is armed."))
                        color: zvtPal.text
                    }
                    RowLayout {
                        Button {
                            visible: !armPanel.confirming
                            objectName: "armButton"
                            text: armPanel.arm ? qsTr("Arm") : qsTr("Disarm")
                            onClicked: {
                                armPanel.askedArm = armPanel.arm
                                question.ask(root.activeVehicle)
                            }
                        }
                        Button {
                            visible: armPanel.confirming
                            objectName: "armConfirm"
                            text: qsTr("Confirm")
                            onClicked: {
                                var asked = question.take()
                                if (asked) {
                                    asked.setArmed(armPanel.askedArm, true)
                                }
                                armedIndicator.closePanel()
                            }
                        }
                        Button {
                            visible: armPanel.confirming
                            objectName: "armCancel"
                            text: qsTr("Cancel")
                            onClicked: armedIndicator.closePanel()
                        }
                    }
                }
            }
        }

        VehicleGPSIndicator {
            vehicle: root.activeVehicle
        }

        GimbalIndicator {}

        BatteryIndicator {
            vehicle: root.activeVehicle
        }

        GcsControlIndicator {
            vehicle: root.activeVehicle
        }

        ToolbarIndicator {
            id: telemetryIndicator
            objectName: "telemetryIndicator"
            visible: root.activeVehicle !== null
            // Above 100 (255 from MAVLink) the vehicle does not know its RC signal.
            readonly property bool rssiKnown: root.activeVehicle !== null && root.activeVehicle.rcRSSI <= 100
            text: root.activeVehicle ? qsTr("RC %1").arg(rssiKnown ? root.activeVehicle.rcRSSI : "--") : ""
            panel: Component {
                GridLayout {
                    columns: 2
                    Label { text: qsTr("Link"); color: zvtPal.text }
                    Label { textFormat: Text.PlainText; text: root.activeVehicle ? root.activeVehicle.vehicleLinkManager.primaryLinkName : ""; color: zvtPal.text }
                    Label { text: qsTr("Received"); color: zvtPal.text }
                    Label { textFormat: Text.PlainText; text: root.activeVehicle ? root.activeVehicle.messagesReceived : ""; color: zvtPal.text }
                    Label { text: qsTr("Lost"); color: zvtPal.text }
                    Label { textFormat: Text.PlainText; text: root.activeVehicle ? root.activeVehicle.messagesLost : ""; color: zvtPal.text }
                    Label { text: qsTr("RC RSSI"); color: zvtPal.text }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "rcRssiValue"
                        text: telemetryIndicator.rssiKnown ? root.activeVehicle.rcRSSI : qsTr("Unknown")
                        color: zvtPal.text
                    }
                }
            }
        }

        ToolbarIndicator {
            id: messagesIndicator
            objectName: "messagesIndicator"
            visible: root.activeVehicle !== null
            text: root.activeVehicle && root.activeVehicle.messageCount > 0 ? qsTr("Messages (%1)").arg(root.activeVehicle.messageCount)
                                                                          : qsTr("Messages")
            panel: Component {
                ColumnLayout {
                    readonly property bool empty: !root.activeVehicle || root.activeVehicle.formattedMessages === ""
                    Label {
                        objectName: "messagesNone"
                        visible: parent.empty
                        text: qsTr("There are no messages from the vehicle.")
                        color: zvtPal.text
                    }
                    ScrollView {
                        visible: !parent.empty
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 60
                        Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 16
                        // The lines are escaped by the vehicle; their severity markers become colours here.
                        TextArea {
                            objectName: "messagesText"
                            readOnly: true
                            color: zvtPal.text
                            textFormat: TextEdit.RichText
                            wrapMode: TextEdit.WordWrap
                            text: root.activeVehicle ? root.activeVehicle.formattedMessages
                                                       .replace(/<#E>/g, "color: " + zvtPal.colorRed + "; font-weight: bold;")
                                                       .replace(/<#I>/g, "color: " + zvtPal.colorOrange + ";")
                                                       .replace(/<#N>/g, "color: " + zvtPal.text + ";") : ""
                        }
                    }
                    Button {
                        objectName: "messagesClear"
                        text: qsTr("Clear")
                        onClicked: root.activeVehicle.clearMessages()
                    }
                }
            }
            onPanelOpenChanged: if (panelOpen && root.activeVehicle) root.activeVehicle.resetAllMessages()
        }

        // The core plug-in's own indicators (the RTK base station). One not shown takes no room: its loader hides
        // with it, by the indicator's `shown` (its `visible` would read false once the loader is hidden).
        Repeater {
            model: Zavolta.corePlugin ? Zavolta.corePlugin.toolBarIndicators : []
            delegate: Loader {
                required property var modelData
                Layout.fillHeight: true
                visible: item !== null && item.shown !== false
                source: modelData
            }
        }

        // The brand gives way first when the toolbar is short of room.
        BrandArea {
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: implicitWidth
            clip: true
        }
    }
}

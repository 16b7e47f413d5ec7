import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0

// The live vehicles, one button each (a click makes it the active one), and the active vehicle's basic
// telemetry with the state of its link.
Rectangle {
    id: root
    objectName: "vehicleSummary"
    color: "#cc1b1b1b"
    radius: 6
    implicitWidth: layout.implicitWidth + 24
    implicitHeight: layout.implicitHeight + 24

    // The panel takes its clicks: none reaches the map under it.
    PanelInputSink {}

    readonly property var vehicleManager: Zavolta.multiVehicleManager
    readonly property var activeVehicle: vehicleManager ? vehicleManager.activeVehicle : null
    readonly property int vehicleCount: vehicleManager ? vehicleManager.vehicles.count : 0
    readonly property var _settings: Zavolta.settingsManager
    /// The vehicles' buttons: while several are connected and the application setting allows the panel.
    readonly property bool multiVehiclePanel: vehicleCount > 1 && _settings !== null
                                              && _settings.appSettings.enableMultiVehiclePanel.rawValue === true
    /// The active vehicle's values beside the attitude instrument, while the fly-view setting shows them.
    readonly property bool attitudeTelemetry: _settings === null || _settings.flyViewSettings.showDataAttitudeTelemetry.rawValue === true
    /// What the panel shows of the active vehicle, one "label: value" line each.
    function telemetryLines() {
        var lines = []
        for (var i = 0; activeVehicle && i < telemetryRepeater.count; i++) {
            var item = telemetryRepeater.itemAt(i)
            if (item) {
                lines.push(item.line)
            }
        }
        return lines
    }
    readonly property string linkState: {
        if (!activeVehicle) {
            return ""
        }
        var links = activeVehicle.vehicleLinkManager
        return links.communicationLost ? qsTr("Communication lost") : qsTr("Link: %1").arg(links.primaryLinkName)
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6

        Label {
            textFormat: Text.PlainText
            objectName: "vehicleSummaryTitle"
            color: "white"
            font.bold: true
            text: root.vehicleCount === 0 ? qsTr("Waiting for a vehicle") : qsTr("Vehicles: %1").arg(root.vehicleCount)
        }

        Flow {
            objectName: "multiVehiclePanel"
            visible: root.multiVehiclePanel
            Layout.fillWidth: true
            Layout.preferredWidth: 320
            spacing: 4
            Repeater {
                model: root.vehicleManager ? root.vehicleManager.vehicles : null
                delegate: Button {
                    required property var object
                    readonly property bool active: object === root.activeVehicle
                    text: (active ? "\u25CF " : "") + qsTr("Vehicle %1").arg(object.id)
                    font.bold: active
                    highlighted: active
                    onClicked: root.vehicleManager.activeVehicle = object
                }
            }
        }

        Label {
            textFormat: Text.PlainText
            visible: root.activeVehicle !== null
            color: root.activeVehicle && root.activeVehicle.vehicleLinkManager.communicationLost ? "#ff6666" : "#aaddaa"
            text: root.linkState
        }

        ColumnLayout {
            objectName: "attitudeTelemetry"
            visible: root.activeVehicle !== null && root.attitudeTelemetry
            spacing: 2

            Repeater {
                id: telemetryRepeater
                model: root.activeVehicle ? [
                    root.activeVehicle.altitudeRelative,
                    root.activeVehicle.altitudeAMSL,
                    root.activeVehicle.groundSpeed,
                    root.activeVehicle.climbRate,
                    root.activeVehicle.heading,
                    root.activeVehicle.roll,
                    root.activeVehicle.pitch
                ] : []
                delegate: RowLayout {
                    required property var modelData
                    readonly property string line: modelData.shortDescription + ": " + modelData.valueString
                                                   + (modelData.units ? " " + modelData.units : "")
                    Label {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: 160
                        color: "#cccccc"
                        text: modelData.shortDescription
                    }
                    Label {
                        textFormat: Text.PlainText
                        color: "white"
                        text: modelData.valueString + (modelData.units ? " " + modelData.units : "")
                    }
                }
            }

            RowLayout {
                Label {
                    Layout.preferredWidth: 160
                    color: "#cccccc"
                    text: qsTr("Position")
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "vehiclePosition"
                    color: "white"
                    text: root.activeVehicle && root.activeVehicle.coordinate.isValid
                          ? root.activeVehicle.coordinate.latitude.toFixed(7) + ", " + root.activeVehicle.coordinate.longitude.toFixed(7)
                          : qsTr("No position")
                }
            }
        }
    }
}

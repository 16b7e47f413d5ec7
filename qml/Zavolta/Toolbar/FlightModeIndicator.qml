import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The flight mode in the toolbar and its menu: the modes the firmware offers less those the flight-mode settings
// hide for this autopilot and vehicle class; a choice asks for confirmation while the setting says so, for the
// vehicle it was chosen for, and the menu closes once the mode is sent.
ToolbarIndicator {
    id: root
    objectName: "flightModeIndicator"

    property var vehicle: null

    readonly property var _settings: Zavolta.settingsManager ? Zavolta.settingsManager.flightModeSettings : null
    /// "MultiRotor", "FixedWing", "VTOL", "RoverBoat", "Sub" or "Airship"; empty for another class.
    readonly property string vehicleClassName: !vehicle ? ""
                                               : vehicle.vtol ? "VTOL"
                                               : vehicle.fixedWing ? "FixedWing"
                                               : vehicle.multiRotor ? "MultiRotor"
                                               : vehicle.rover ? "RoverBoat"
                                               : vehicle.sub ? "Sub"
                                               : vehicle.airship ? "Airship" : ""
    // The hidden-mode setting of each autopilot and vehicle class ("px4HiddenFlightModes" or "apmHiddenFlightModes"
    // and the class name).
    readonly property var _hiddenModeFacts: !_settings ? null : ({
        px4: { MultiRotor: _settings.px4HiddenFlightModesMultiRotor, FixedWing: _settings.px4HiddenFlightModesFixedWing,
               VTOL: _settings.px4HiddenFlightModesVTOL, RoverBoat: _settings.px4HiddenFlightModesRoverBoat,
               Sub: _settings.px4HiddenFlightModesSub, Airship: _settings.px4HiddenFlightModesAirship },
        apm: { MultiRotor: _settings.apmHiddenFlightModesMultiRotor, FixedWing: _settings.apmHiddenFlightModesFixedWing,
               VTOL: _settings.apmHiddenFlightModesVTOL, RoverBoat: _settings.apmHiddenFlightModesRoverBoat,
               Sub: _settings.apmHiddenFlightModesSub, Airship: _settings.apmHiddenFlightModesAirship }
    })
    readonly property var hiddenModes: {
        var autopilot = !vehicle ? "" : (vehicle.px4Firmware ? "px4" : (vehicle.apmFirmware ? "apm" : ""))
        var fact = _hiddenModeFacts && autopilot !== "" && vehicleClassName !== "" ? _hiddenModeFacts[autopilot][vehicleClassName] : null
        var text = fact ? String(fact.rawValue) : ""
        return text === "" ? [] : text.split(",")
    }
    readonly property var shownModes: vehicle ? vehicle.flightModes.filter(function(m) { return hiddenModes.indexOf(m) < 0 }) : []
    readonly property bool confirmChange: _settings !== null && _settings.requireModeChangeConfirmation.rawValue === true

    function choose(mode) {
        if (confirmChange) {
            if (_question.ask(vehicle)) {
                _pendingMode = mode
            }
        } else {
            vehicle.flightMode = mode
            closePanel()
        }
    }
    property string _pendingMode: ""
    // The mode goes to the vehicle it was chosen for, also after another became active.
    function _confirm() {
        var asked = _question.take()
        var mode = _pendingMode
        _pendingMode = ""
        if (asked) {
            asked.flightMode = mode
        }
        closePanel()
    }
    function _cancel() {
        _question.clear()
        _pendingMode = ""
    }
    readonly property VehicleQuestion _question: VehicleQuestion {
        onGone: { root._pendingMode = ""; root.closePanel() }
    }
    onPanelOpenChanged: _cancel()

    visible: vehicle !== null
    text: vehicle ? vehicle.flightMode : ""
    // A replayed vehicle is a recording: no mode to choose.
    readonly property bool replayed: vehicle !== null && vehicle.vehicleLinkManager.primaryLinkIsLogReplay
    panel: replayed ? null : modeMenu
    Component {
        id: modeMenu
        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight / 4
            Label { text: qsTr("Flight mode"); font.bold: true; color: zvtPal.text }
            ColumnLayout {
                visible: root._pendingMode !== ""
                Label {
                    textFormat: Text.PlainText
                    objectName: "flightModeConfirmText"
                    text: root._question.named(qsTr("Change flight mode to %1?").arg(root._pendingMode))
                    color: zvtPal.text
                }
                RowLayout {
                    Button {
                        objectName: "flightModeConfirm"
                        text: qsTr("Confirm")
                        onClicked: root._confirm()
                    }
                    Button {
                        objectName: "flightModeCancel"
                        text: qsTr("Cancel")
                        onClicked: root._cancel()
                    }
                }
            }
            Repeater {
                model: root._pendingMode === "" ? root.shownModes : []
                delegate: PlainButton {
                    required property string modelData
                    objectName: "flightModeButton_" + modelData
                    Layout.fillWidth: true
                    text: modelData
                    highlighted: root.vehicle && root.vehicle.flightMode === modelData
                    onClicked: root.choose(modelData)
                }
            }
        }
    }

    ZvtPalette { id: zvtPal }
}

import QtQuick
import QtQuick.Controls

import Morvane.Plugins.QmlModes 1.0

// The frame's reboot reminder of the shown vehicle, in red: while its airframe settings ask for a reboot after a
// frame change and have finished checking whether the vehicle rebooted since. Nothing shows while the vehicle
// has no airframe settings (or the airframe plug-in is absent).
Label {
    textFormat: Text.PlainText
    id: tip
    objectName: "airframeRebootTip"

    property var vehicle: null
    /// Whether the reminder may show at all (a page can hide it for some vehicles).
    property bool allowed: true

    readonly property var airframeSettings: {
        if (!vehicle || typeof AirframeSettingsManagerPlugin === "undefined" || !AirframeSettingsManagerPlugin
                || typeof AirframeSettingsManagerPlugin.airframeSettings !== "function") {
            return null
        }
        return AirframeSettingsManagerPlugin.airframeSettings(vehicle)
    }
    // AirframeSettingsStatus.RebootTipStatusBitMask
    readonly property int rebootTipBit: typeof AirframeSettingsStatus !== "undefined"
                                        && AirframeSettingsStatus.RebootTipStatusBitMask !== undefined
                                        ? AirframeSettingsStatus.RebootTipStatusBitMask : 1
    readonly property bool rebootPending: airframeSettings !== null && airframeSettings !== undefined
                                          && (airframeSettings.settingsStatus & rebootTipBit) !== 0
                                          && airframeSettings.checkRebootFinished === true

    visible: allowed && rebootPending
    text: airframeSettings ? airframeSettings.rebootTipMsg : ""
    color: "red"
    wrapMode: Text.WordWrap
}

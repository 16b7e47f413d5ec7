import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Morvane.Plugins.QmlModes 1.0

// The dual-antenna block of a pair of receivers that can give heading together: on or off, and the yaw source.
RowLayout {
    id: root

    property var gpsSettings: null
    property var row1: null
    property bool changed: false        // the choice differs from the configured rows
    property bool running: false
    property int srcYaw: GPSSettings.SourceYawUnknow

    function _start(on) {
        dualSwitch.checked = on
        srcYaw = on ? _vehicleYaw() : GPSSettings.SourceYawUnknow
    }
    function _vehicleYaw() {
        var yaw = gpsSettings ? gpsSettings.dualAntennaSrcYaw : GPSSettings.SourceYawUnknow
        return yaw === GPSSettings.SourceYawUnknow ? GPSSettings.SourceYawGPSOnly : yaw
    }

    ZvtPalette { id: zvtPal }

    Label {
        textFormat: Text.PlainText
        text: qsTr("%1 \u200cDual-Antenna Directional").arg(root.row1 ? root.row1.name : "")
        color: zvtPal.text
    }
    GCSwitch {
        id: dualSwitch
        objectName: "dualAntennaSwitch"
        checkedString: qsTr("Enable")
        uncheckedString: qsTr("Disable")
        enabled: !root.running
        onToggled: root.srcYaw = checked ? root._vehicleYaw() : GPSSettings.SourceYawUnknow
    }
    Label { visible: dualSwitch.checked; text: qsTr("Yaw Source:"); color: zvtPal.text }
    RadioButton {
        objectName: "dualYawGPS"
        visible: dualSwitch.checked
        text: qsTr("GPS")
        checked: root.srcYaw === GPSSettings.SourceYawGPSOnly
        onClicked: root.srcYaw = GPSSettings.SourceYawGPSOnly
    }
    RadioButton {
        objectName: "dualYawCompass"
        visible: dualSwitch.checked
        text: qsTr("GPS With Compass Fallback")
        checked: root.srcYaw === GPSSettings.SourceYawGPSWithCompass
        onClicked: root.srcYaw = GPSSettings.SourceYawGPSWithCompass
    }

    onVisibleChanged: if (visible) _start((gpsSettings && gpsSettings.dualAntennaEnabled) || changed)
    onChangedChanged: if (visible && changed) _start(true)
    Component.onCompleted: if (visible) _start((gpsSettings && gpsSettings.dualAntennaEnabled) || changed)
}

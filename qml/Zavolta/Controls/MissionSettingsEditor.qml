import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

import "../FactControls"

// The editor of the mission's start: the planned home altitude, the flight speed and the camera at the start.
ColumnLayout {
    id: root
    objectName: "missionSettingsEditor"
    property var missionItem: null
    property var masterController: null
    readonly property var speedSection: missionItem ? missionItem.speedSection : null
    spacing: ScreenTools.defaultFontPixelHeight / 4

    RowLayout {
        Label {
            objectName: "plannedHomeAltitudeLabel"
            text: qsTr("Planned Home Altitude")
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
            // A narrow panel takes the words on two lines rather than under the editor.
            wrapMode: Text.WordWrap
        }
        FactEditor { fact: root.missionItem ? root.missionItem.plannedHomePositionAltitude : null }
    }
    RowLayout {
        visible: root.speedSection !== null
        CheckBox {
            objectName: "missionSettingsSpeedCheck"
            text: qsTr("Flight speed")
            checked: root.speedSection ? root.speedSection.specifyFlightSpeed : false
            onToggled: root.speedSection.specifyFlightSpeed = checked
        }
        FactEditor {
            enabled: root.speedSection !== null && root.speedSection.specifyFlightSpeed
            fact: root.speedSection ? root.speedSection.flightSpeed : null
        }
    }
}

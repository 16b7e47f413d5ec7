import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

import "../FactControls"

// The editor of a simple mission item: its description, its altitude and the values its command takes.
ColumnLayout {
    id: root
    objectName: "simpleItemEditor"
    property var missionItem: null
    property var masterController: null
    spacing: ScreenTools.defaultFontPixelHeight / 4

    // A new takeoff first asks for its launch position.
    ColumnLayout {
        visible: root.missionItem !== null && root.missionItem.isTakeoffItem && root.missionItem.wizardMode
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: qsTr("Click in the map to set the launch position.")
            wrapMode: Text.WordWrap
        }
        Button {
            objectName: "takeoffLaunchAtCentre"
            text: qsTr("Use the vehicle's position")
            visible: root.missionItem !== null && root.missionItem.masterController !== null
                     && root.missionItem.masterController.managerVehicle !== null
                     && root.missionItem.masterController.managerVehicle.coordinate.isValid
            onClicked: {
                root.missionItem.launchCoordinate = root.missionItem.masterController.managerVehicle.coordinate
                root.missionItem.wizardMode = false
            }
        }
    }
    Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: root.missionItem ? root.missionItem.commandDescription : ""
        wrapMode: Text.WordWrap
        font.pointSize: ScreenTools.smallFontPointSize
    }
    FactEditor {
        visible: root.missionItem !== null && root.missionItem.specifiesAltitude
        fact: root.missionItem ? root.missionItem.altitude : null
    }
    Repeater {
        model: root.missionItem ? root.missionItem.textFieldFacts : null
        delegate: RowLayout {
            Label { textFormat: Text.PlainText; text: object.shortDescription !== "" ? object.shortDescription : object.name; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12; elide: Text.ElideRight }
            FactEditor { fact: object }
        }
    }
    Repeater {
        model: root.missionItem ? root.missionItem.comboboxFacts : null
        delegate: RowLayout {
            Label { textFormat: Text.PlainText; text: object.shortDescription !== "" ? object.shortDescription : object.name; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12; elide: Text.ElideRight }
            FactEditor { fact: object }
        }
    }
}

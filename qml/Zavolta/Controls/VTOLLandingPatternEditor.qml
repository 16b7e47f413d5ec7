import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The editor of a VTOL landing pattern: first the landing point (a click on the map or the vehicle's position),
// then the wizard's hint, then the pattern's values.
ColumnLayout {
    id: root
    property var missionItem: null
    /// The position of the active vehicle, invalid without one.
    property var vehicleCoordinate: null
    /// The plan's vehicle runs ArduPilot: the camera stops are not offered.
    property bool apmFirmware: false

    readonly property bool _set: missionItem !== null && missionItem.landingCoordSet
    readonly property bool _wizard: missionItem !== null && missionItem.wizardMode

    spacing: 6

    // ---- Before the landing point is set
    ColumnLayout {
        objectName: "landingPointPrompt"
        visible: !root._set
        Label {
            text: qsTr("Click in map to set landing point.")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Button {
            objectName: "setToVehicleButton"
            text: qsTr("Set to vehicle location")
            enabled: root.vehicleCoordinate !== null && root.vehicleCoordinate.isValid
            onClicked: {
                root.missionItem.landingCoordinate = root.vehicleCoordinate
                root.missionItem.setLandingHeadingToTakeoffHeading()
            }
        }
    }

    // ---- The wizard's last step
    ColumnLayout {
        objectName: "wizardStep"
        visible: root._set && root._wizard
        Label {
            text: qsTr("Drag the loiter point to adjust landing direction for wind and obstacles as well as distance to land point.")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Button {
            objectName: "doneButton"
            text: qsTr("Done")
            onClicked: root.missionItem.wizardMode = false
        }
    }

    // ---- The pattern's values
    ColumnLayout {
        objectName: "patternValues"
        visible: root._set && !root._wizard

        CheckBox {
            objectName: "useLoiterToAlt"
            text: qsTr("Use loiter to altitude")
            checked: root.missionItem && root.missionItem.useLoiterToAlt.rawValue === true
            onClicked: root.missionItem.useLoiterToAlt.rawValue = checked
        }
        GridLayout {
            columns: 2
            Label { text: qsTr("Altitude") }
            CameraCalcFactField {
                objectName: "finalApproachAltitude"
                fact: root.missionItem ? root.missionItem.finalApproachAltitude : null
                Layout.fillWidth: true
            }
            Label {
                text: qsTr("Loiter Radius")
                visible: root.missionItem && root.missionItem.useLoiterToAlt.rawValue === true
            }
            CameraCalcFactField {
                objectName: "loiterRadius"
                visible: root.missionItem && root.missionItem.useLoiterToAlt.rawValue === true
                fact: root.missionItem ? root.missionItem.loiterRadius : null
                Layout.fillWidth: true
            }
        }
        CheckBox {
            objectName: "loiterClockwise"
            text: qsTr("Loiter clockwise")
            visible: root.missionItem && root.missionItem.useLoiterToAlt.rawValue === true
            checked: root.missionItem && root.missionItem.loiterClockwise.rawValue === true
            onClicked: root.missionItem.loiterClockwise.rawValue = checked
        }
        GridLayout {
            columns: 2
            Label { text: qsTr("Heading") }
            CameraCalcFactField {
                objectName: "landingHeading"
                fact: root.missionItem ? root.missionItem.landingHeading : null
                Layout.fillWidth: true
            }
            Label { text: qsTr("Altitude") }
            CameraCalcFactField {
                objectName: "landingAltitude"
                fact: root.missionItem ? root.missionItem.landingAltitude : null
                Layout.fillWidth: true
            }
            Label { text: qsTr("Landing Dist") }
            CameraCalcFactField {
                objectName: "landingDistance"
                fact: root.missionItem ? root.missionItem.landingDistance : null
                Layout.fillWidth: true
            }
        }
        CheckBox {
            objectName: "altitudesAreRelative"
            text: qsTr("Altitudes relative to launch")
            checked: root.missionItem && root.missionItem.altitudesAreRelative
            onClicked: root.missionItem.altitudesAreRelative = checked
        }
        CheckBox {
            objectName: "stopTakingPhotos"
            visible: !root.apmFirmware
            text: qsTr("Stop taking photos")
            checked: root.missionItem && root.missionItem.stopTakingPhotos.rawValue === true
            onClicked: root.missionItem.stopTakingPhotos.rawValue = checked
        }
        CheckBox {
            objectName: "stopTakingVideo"
            visible: !root.apmFirmware
            text: qsTr("Stop taking video")
            checked: root.missionItem && root.missionItem.stopTakingVideo.rawValue === true
            onClicked: root.missionItem.stopTakingVideo.rawValue = checked
        }
        Label {
            objectName: "notes"
            text: qsTr("* Actual flight path will vary.") + "\n" + qsTr("* Avoid tailwind on approach to land.") + "\n"
                  + qsTr("* Ensure landing distance is enough to complete transition.")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
}

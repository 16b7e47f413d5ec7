import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The fixed-wing landing pattern's editor. Until the landing point is set only the prompt (and, with an active
// vehicle, "Set to vehicle location"); in wizard mode the hint on dragging the loiter point and "Done"; then the
// final approach, the landing point, the altitude frame and, except on ArduPilot, the camera stops.
ColumnLayout {
    id: root
    objectName: "fwLandingPatternEditor"
    spacing: 6

    property var missionItem: null
    /// The vehicle whose position and heading the "Set to vehicle" buttons take; none hides them.
    property var activeVehicle: null

    readonly property bool _set: missionItem !== null && missionItem.landingCoordSet
    readonly property bool _arduPilot: missionItem !== null && missionItem.masterController !== null
                                       && missionItem.masterController.controllerVehicle !== null
                                       && missionItem.masterController.controllerVehicle.apmFirmware
    readonly property bool _distanceSet: missionItem !== null && !!missionItem.valueSetIsDistance.value

    component FactCheck: CheckBox {
        property var fact: null
        checked: fact ? !!fact.value : false
        onClicked: fact.value = checked
    }

    component FactRow: RowLayout {
        property alias label: rowLabel.text
        property alias fact: field.fact
        property alias fieldName: field.objectName
        property alias fieldEnabled: field.enabled
        Layout.fillWidth: true
        Label { id: rowLabel; Layout.preferredWidth: 130 }
        CameraCalcFactField { id: field; Layout.fillWidth: true }
    }

    function _setToVehicleLocation() {
        missionItem.landingCoordinate = activeVehicle.coordinate
        missionItem.landingHeading.value = activeVehicle.heading.value
        missionItem.setLandingHeadingToTakeoffHeading()
    }

    // ---- Before the landing point
    ColumnLayout {
        objectName: "landingPointPrompt"
        visible: !root._set
        Label {
            text: qsTr("Click in map to set landing point.")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Button {
            objectName: "promptVehicleLocationButton"
            visible: root.activeVehicle !== null
            text: qsTr("Set to vehicle location")
            onClicked: root._setToVehicleLocation()
        }
    }

    // ---- Wizard: adjust the direction
    ColumnLayout {
        objectName: "wizardPanel"
        visible: root._set && root.missionItem.wizardMode
        Label {
            text: qsTr("Drag the loiter point to adjust landing direction for wind and obstacles.")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        FactCheck {
            text: qsTr("Loiter clockwise")
            fact: root.missionItem ? root.missionItem.loiterClockwise : null
        }
        Button {
            objectName: "wizardDoneButton"
            text: qsTr("Done")
            onClicked: root.missionItem.wizardMode = false
        }
    }

    // ---- The whole pattern
    ColumnLayout {
        objectName: "patternPanel"
        visible: root._set && !root.missionItem.wizardMode
        Layout.fillWidth: true

        Label { text: qsTr("Final approach"); font.bold: true }
        FactCheck {
            objectName: "useLoiterToAltCheck"
            text: qsTr("Use loiter to altitude")
            fact: root.missionItem ? root.missionItem.useLoiterToAlt : null
        }
        FactRow {
            label: qsTr("Altitude")
            fieldName: "finalApproachAltitudeField"
            fact: root.missionItem ? root.missionItem.finalApproachAltitude : null
        }
        RowLayout {
            FactCheck {
                objectName: "useDoChangeSpeedCheck"
                text: qsTr("Approach speed")
                fact: root.missionItem ? root.missionItem.useDoChangeSpeed : null
            }
            CameraCalcFactField {
                objectName: "finalApproachSpeedField"
                fact: root.missionItem ? root.missionItem.finalApproachSpeed : null
                enabled: root.missionItem !== null && !!root.missionItem.useDoChangeSpeed.value
                Layout.fillWidth: true
            }
        }
        ColumnLayout {
            visible: root.missionItem !== null && !!root.missionItem.useLoiterToAlt.value
            FactRow {
                label: qsTr("Loiter radius")
                fieldName: "loiterRadiusField"
                fact: root.missionItem ? root.missionItem.loiterRadius : null
            }
            FactCheck {
                text: qsTr("Loiter clockwise")
                fact: root.missionItem ? root.missionItem.loiterClockwise : null
            }
            Button {
                visible: root.activeVehicle !== null
                text: qsTr("Set to vehicle heading")
                onClicked: root.missionItem.landingHeading.value = root.activeVehicle.heading.value
            }
        }

        Label { text: qsTr("Landing point"); font.bold: true }
        FactRow {
            label: qsTr("Heading")
            fieldName: "landingHeadingField"
            fact: root.missionItem ? root.missionItem.landingHeading : null
        }
        FactRow {
            label: qsTr("Altitude")
            fieldName: "landingAltitudeField"
            fact: root.missionItem ? root.missionItem.landingAltitude : null
        }
        GridLayout {
            columns: 2
            Layout.fillWidth: true
            RadioButton {
                objectName: "distanceButton"
                text: qsTr("Distance")
                checked: root._distanceSet
                onClicked: root.missionItem.valueSetIsDistance.value = true
            }
            CameraCalcFactField {
                objectName: "landingDistanceField"
                fact: root.missionItem ? root.missionItem.landingDistance : null
                enabled: root._distanceSet
                Layout.fillWidth: true
            }
            RadioButton {
                objectName: "glideSlopeButton"
                text: qsTr("Glide Slope")
                checked: !root._distanceSet
                onClicked: root.missionItem.valueSetIsDistance.value = false
            }
            CameraCalcFactField {
                objectName: "glideSlopeField"
                fact: root.missionItem ? root.missionItem.glideSlope : null
                enabled: !root._distanceSet
                Layout.fillWidth: true
            }
        }
        Button {
            visible: root.activeVehicle !== null
            text: qsTr("Set to vehicle location")
            onClicked: root._setToVehicleLocation()
        }

        CheckBox {
            objectName: "altitudesAreRelativeCheck"
            text: qsTr("Altitudes relative to launch")
            checked: root.missionItem ? root.missionItem.altitudesAreRelative : true
            onClicked: root.missionItem.altitudesAreRelative = checked
        }

        ColumnLayout {
            objectName: "cameraPanel"
            visible: !root._arduPilot
            Label { text: qsTr("Camera"); font.bold: true }
            FactCheck {
                text: qsTr("Stop taking photos")
                fact: root.missionItem ? root.missionItem.stopTakingPhotos : null
            }
            FactCheck {
                text: qsTr("Stop taking video")
                fact: root.missionItem ? root.missionItem.stopTakingVideo : null
            }
        }
    }
}

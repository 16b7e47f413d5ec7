import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The spacing choice of a camera pattern's editor: for a camera, the overlaps and either the distance to the
// surface or the ground resolution; for the manual camera, the distance and the two spacings typed directly.
ColumnLayout {
    id: root
    objectName: "cameraCalcGrid"
    spacing: 4

    property var cameraCalc: null
    property string distanceToSurfaceLabel: qsTr("Altitude")
    property string frontalDistanceLabel: qsTr("Trigger Distance")
    property string sideDistanceLabel: qsTr("Spacing")
    property bool vehicleFlightIsFrontal: true

    readonly property bool _manual: cameraCalc ? cameraCalc.isManualCamera : true
    readonly property bool _distanceSet: cameraCalc !== null && !!cameraCalc.valueSetIsDistance.value

    ColumnLayout {
        objectName: "cameraGrid"
        visible: root.cameraCalc !== null && !root._manual
        spacing: 4

        GridLayout {
            columns: 3
            Label { text: "" }
            Label { text: qsTr("Front Lap") }
            Label { text: qsTr("Side Lap") }

            Label { text: qsTr("Overlap") }
            CameraCalcFactField {
                objectName: "frontalOverlapField"
                fact: root.cameraCalc ? root.cameraCalc.frontalOverlap : null
                Layout.fillWidth: true
            }
            CameraCalcFactField {
                objectName: "sideOverlapField"
                fact: root.cameraCalc ? root.cameraCalc.sideOverlap : null
                Layout.fillWidth: true
            }
        }

        Label { text: qsTr("Select one:") }

        GridLayout {
            columns: 2
            RadioButton {
                objectName: "distanceButton"
                text: root.distanceToSurfaceLabel
                checked: root._distanceSet
                onClicked: root.cameraCalc.valueSetIsDistance.value = 1
            }
            CameraCalcFactField {
                objectName: "distanceField"
                fact: root.cameraCalc ? root.cameraCalc.distanceToSurface : null
                altitudeMode: root.cameraCalc ? root.cameraCalc.distanceMode : -1
                enabled: root._distanceSet
                Layout.fillWidth: true
            }
            RadioButton {
                objectName: "densityButton"
                text: qsTr("Grnd Res")
                checked: root.cameraCalc !== null && !root._distanceSet
                onClicked: root.cameraCalc.valueSetIsDistance.value = 0
            }
            CameraCalcFactField {
                objectName: "densityField"
                fact: root.cameraCalc ? root.cameraCalc.imageDensity : null
                enabled: root.cameraCalc !== null && !root._distanceSet
                Layout.fillWidth: true
            }
        }
    }

    GridLayout {
        objectName: "manualGrid"
        visible: root.cameraCalc !== null && root._manual
        columns: 2

        Label { textFormat: Text.PlainText; text: root.distanceToSurfaceLabel }
        CameraCalcFactField {
            objectName: "manualDistanceField"
            fact: root.cameraCalc ? root.cameraCalc.distanceToSurface : null
            altitudeMode: root.cameraCalc ? root.cameraCalc.distanceMode : -1
            Layout.fillWidth: true
        }
        Label { textFormat: Text.PlainText; text: root.frontalDistanceLabel }
        CameraCalcFactField {
            objectName: "manualFrontalField"
            fact: root.cameraCalc ? root.cameraCalc.adjustedFootprintFrontal : null
            Layout.fillWidth: true
        }
        Label { textFormat: Text.PlainText; text: root.sideDistanceLabel }
        CameraCalcFactField {
            objectName: "manualSideField"
            fact: root.cameraCalc ? root.cameraCalc.adjustedFootprintSide : null
            Layout.fillWidth: true
        }
    }
}

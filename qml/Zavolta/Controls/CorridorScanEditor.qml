import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The editor of a corridor scan: the transect-style editor with the corridor's width, turnaround distance and
// triggering in turnarounds.
TransectStyleComplexItemEditor {
    id: root
    objectName: "corridorScanEditor"

    transectAreaDefinitionComplete: missionItem !== null && missionItem.corridorPolyline.isValid
    transectAreaDefinitionHelp: qsTr("Use the Polyline Tools to create the polyline which defines the corridor.")
    transectValuesHeaderName: qsTr("Corridor")
    transectValuesComponent: Component {
        GridLayout {
            id: values
            property var missionItem: null
            property bool forPresets: false

            columns: 2

            Label { text: qsTr("Width") }
            CameraCalcFactField {
                objectName: "widthField"
                fact: values.missionItem ? values.missionItem.corridorWidth : null
                Layout.fillWidth: true
            }
            Label {
                text: qsTr("Turnaround dist")
                visible: !values.forPresets
            }
            CameraCalcFactField {
                objectName: "turnaroundField"
                visible: !values.forPresets
                fact: values.missionItem ? values.missionItem.turnAroundDistance : null
                Layout.fillWidth: true
            }
            CheckBox {
                objectName: "turnaroundImagesCheck"
                text: qsTr("Images in turnarounds")
                visible: !values.forPresets
                enabled: values.missionItem !== null
                         && !(values.missionItem.hoverAndCaptureAllowed && values.missionItem.hoverAndCapture.rawValue)
                checked: values.missionItem !== null && !!values.missionItem.cameraTriggerInTurnAround.rawValue
                onClicked: values.missionItem.cameraTriggerInTurnAround.rawValue = checked
                Layout.columnSpan: 2
            }
        }
    }
}

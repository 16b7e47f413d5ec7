import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The editor of a survey: the transect-style editor with the grid angle, the turnaround distance, the survey's
// options and a button that reads the area from a KML or SHP file.
TransectStyleComplexItemEditor {
    id: root
    objectName: "surveyItemEditor"

    readonly property var _vehicle: missionItem && missionItem.masterController
                                    ? missionItem.masterController.controllerVehicle : null

    transectAreaDefinitionComplete: missionItem !== null && missionItem.surveyAreaPolygon.isValid
    transectAreaDefinitionHelp: qsTr("Use the Polygon Tools to create the polygon which outlines your survey area.")
    transectValuesHeaderName: qsTr("Transects")
    vehicleFlightIsFrontal: true
    transectValuesComponent: Component {
        GridLayout {
            id: values
            property var missionItem: null
            property bool forPresets: false

            readonly property int _distanceMode: missionItem ? missionItem.cameraCalc.distanceMode : 1
            readonly property var _vehicle: missionItem && missionItem.masterController
                                            ? missionItem.masterController.controllerVehicle : null
            readonly property bool _hoverOn: missionItem !== null && !!missionItem.hoverAndCapture.rawValue

            columns: 2

            Label { text: qsTr("Angle") }
            CameraCalcFactField {
                id: angleField
                objectName: "angleField"
                fact: values.missionItem ? values.missionItem.gridAngle : null
                Layout.fillWidth: true
            }
            Slider {
                objectName: "angleSlider"
                from: 0
                to: 359
                stepSize: 1
                value: values.missionItem ? values.missionItem.gridAngle.rawValue : 0
                onMoved: values.missionItem.gridAngle.rawValue = value
                Layout.columnSpan: 2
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

            ColumnLayout {
                visible: !values.forPresets
                Layout.columnSpan: 2

                CheckBox {
                    objectName: "hoverCheck"
                    text: qsTr("Hover and capture image")
                    visible: values.missionItem !== null && values.missionItem.hoverAndCaptureAllowed
                    enabled: values._distanceMode === 1 || values._distanceMode === 2
                    checked: values._hoverOn
                    onClicked: values.missionItem.hoverAndCapture.rawValue = checked
                }
                CheckBox {
                    objectName: "reflyCheck"
                    text: qsTr("Refly at 90 deg offset")
                    enabled: values._distanceMode !== 3
                    checked: values.missionItem !== null && !!values.missionItem.refly90Degrees.rawValue
                    onClicked: values.missionItem.refly90Degrees.rawValue = checked
                }
                CheckBox {
                    objectName: "turnaroundImagesCheck"
                    text: qsTr("Images in turnarounds")
                    enabled: !(values.missionItem !== null && values.missionItem.hoverAndCaptureAllowed
                               && values._hoverOn)
                    checked: values.missionItem !== null && !!values.missionItem.cameraTriggerInTurnAround.rawValue
                    onClicked: values.missionItem.cameraTriggerInTurnAround.rawValue = checked
                }
                CheckBox {
                    objectName: "alternateCheck"
                    text: qsTr("Fly alternate transects")
                    visible: values._vehicle !== null && (values._vehicle.fixedWing || values._vehicle.vtol)
                    checked: values.missionItem !== null && !!values.missionItem.flyAlternateTransects.rawValue
                    onClicked: values.missionItem.flyAlternateTransects.rawValue = checked
                }
            }
        }
    }

    Button {
        objectName: "polygonFileButton"
        text: qsTr("Load KML/SHP...")
        onClicked: root.openPolygonFile()
    }

    /// The station's file dialog, made when first asked for, in the mission folder.
    property var _polygonFileDialog: null
    function openPolygonFile() {
        if (!_polygonFileDialog) {
            var component = Qt.createComponent("qrc:/qml/Zavolta/Controls/ZvtFileDialog.qml")
            if (component.status !== Component.Ready) {
                console.warn("File dialog not available:", component.errorString())
                return
            }
            _polygonFileDialog = component.createObject(root, {
                objectName: "polygonFileDialog",
                title: qsTr("Select Polygon File"),
                nameFilters: [qsTr("KML or SHP files (*.kml *.shp)"), qsTr("All Files (*)")]
            })
            _polygonFileDialog.accepted.connect(function() {
                root.missionItem.surveyAreaPolygon.loadKMLOrSHPFile(root._polygonFileDialog.selectedPath)
            })
        }
        _polygonFileDialog.openIn(_polygonFileDialog.missionFolder, "")
    }
}

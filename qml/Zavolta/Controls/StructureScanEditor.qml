import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The editor of a structure scan: while the outline is missing (or the plan template still asks for it) only
// the hint to draw it; then the scan values and statistics on the "Grid" tab and the camera on the "Camera" tab.
ColumnLayout {
    id: root
    objectName: "structureScanEditor"
    spacing: 4

    property var missionItem: null

    readonly property var _calc: missionItem ? missionItem.cameraCalc : null
    readonly property bool _outlineReady: missionItem !== null && missionItem.structurePolygon.isValid
                                          && !missionItem.wizardMode
    readonly property real _minTriggerInterval: _calc ? _calc.minTriggerInterval.rawValue : 0

    function _number(value, decimals) {
        return Number(value).toFixed(decimals)
    }

    Label {
        objectName: "wizardHint"
        visible: !root._outlineReady
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: qsTr("Use the Polygon Tools to create the polygon which outlines the structure.")
    }

    TabBar {
        id: tabBar
        objectName: "tabBar"
        visible: root._outlineReady
        Layout.fillWidth: true
        TabButton { objectName: "gridTab"; text: qsTr("Grid") }
        TabButton { objectName: "cameraTab"; text: qsTr("Camera") }
    }

    StackLayout {
        visible: root._outlineReady
        currentIndex: tabBar.currentIndex
        Layout.fillWidth: true

        ColumnLayout {
            objectName: "gridPage"
            spacing: 4

            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                font.italic: true
                text: qsTr("Note: Polygon respresents structure surface not vehicle flight path.")
            }

            Label {
                objectName: "intervalWarning"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: "orange"
                visible: root.missionItem !== null && root.missionItem.cameraShots > 0 && root._minTriggerInterval !== 0
                         && root._minTriggerInterval > root.missionItem.timeBetweenShots
                text: qsTr("WARNING: Photo interval is below minimum interval (%1 secs) supported by camera.")
                          .arg(root._number(root._minTriggerInterval, 1))
            }

            CameraCalcGrid {
                objectName: "structureCameraGrid"
                cameraCalc: root._calc
                distanceToSurfaceLabel: qsTr("Scan Distance")
                frontalDistanceLabel: qsTr("Layer Height")
                sideDistanceLabel: qsTr("Trigger Distance")
                Layout.fillWidth: true
            }

            Label { text: qsTr("Scan"); font.bold: true }

            GridLayout {
                columns: 2
                Layout.fillWidth: true

                ComboBox {
                    objectName: "startFromTopCombo"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    model: [qsTr("Start Scan From Bottom"), qsTr("Start Scan From Top")]
                    currentIndex: root.missionItem && root.missionItem.startFromTop.rawValue ? 1 : 0
                    onActivated: function(index) { root.missionItem.startFromTop.rawValue = index === 1 }
                }

                Label { text: qsTr("Structure Height") }
                CameraCalcFactField {
                    objectName: "structureHeightField"
                    fact: root.missionItem ? root.missionItem.structureHeight : null
                    Layout.fillWidth: true
                }

                Label { text: qsTr("Scan Bottom Alt") }
                CameraCalcFactField {
                    objectName: "scanBottomAltField"
                    fact: root.missionItem ? root.missionItem.scanBottomAlt : null
                    altitudeMode: 1
                    Layout.fillWidth: true
                }

                Label { text: qsTr("Entrance/Exit Alt") }
                CameraCalcFactField {
                    objectName: "entranceAltField"
                    fact: root.missionItem ? root.missionItem.entranceAlt : null
                    altitudeMode: 1
                    Layout.fillWidth: true
                }

                Label {
                    text: qsTr("Gimbal Pitch")
                    visible: gimbalPitchField.visible
                }
                CameraCalcFactField {
                    id: gimbalPitchField
                    objectName: "gimbalPitchField"
                    visible: root._calc !== null && root._calc.isManualCamera
                    fact: root.missionItem ? root.missionItem.gimbalPitch : null
                    Layout.fillWidth: true
                }
            }

            Button {
                objectName: "rotateEntryButton"
                text: qsTr("Rotate entry point")
                onClicked: root.missionItem.rotateEntryPoint()
            }

            Label { text: qsTr("Statistics"); font.bold: true }

            GridLayout {
                objectName: "statistics"
                columns: 2
                Layout.fillWidth: true

                Label { text: qsTr("Layers") }
                Label {
                    textFormat: Text.PlainText
                    objectName: "layersValue"
                    text: root.missionItem ? root.missionItem.layers.valueString : ""
                }
                Label { text: qsTr("Layer Height") }
                Label {
                    textFormat: Text.PlainText
                    objectName: "layerHeightValue"
                    text: root._calc ? root._calc.adjustedFootprintFrontal.valueString + " "
                                       + root._calc.adjustedFootprintFrontal.units : ""
                }
                Label { text: qsTr("Top Layer Alt") }
                Label {
                    textFormat: Text.PlainText
                    objectName: "topLayerAltValue"
                    text: root.missionItem ? root._number(root.missionItem.topFlightAlt, 1) + " m" : ""
                }
                Label { text: qsTr("Bottom Layer Alt") }
                Label {
                    textFormat: Text.PlainText
                    objectName: "bottomLayerAltValue"
                    text: root.missionItem ? root._number(root.missionItem.bottomFlightAlt, 1) + " m" : ""
                }
                Label { text: qsTr("Photo Count") }
                Label {
                    textFormat: Text.PlainText
                    objectName: "photoCountValue"
                    text: root.missionItem ? root.missionItem.cameraShots : ""
                }
                Label { text: qsTr("Photo Interval") }
                Label {
                    textFormat: Text.PlainText
                    objectName: "photoIntervalValue"
                    text: root.missionItem ? root._number(root.missionItem.timeBetweenShots, 1) + " " + qsTr("secs") : ""
                }
                Label { text: qsTr("Trigger Distance") }
                Label {
                    textFormat: Text.PlainText
                    objectName: "triggerDistanceValue"
                    text: root._calc ? root._calc.adjustedFootprintSide.valueString + " "
                                       + root._calc.adjustedFootprintSide.units : ""
                }
            }
        }

        CameraCalcCamera {
            objectName: "structureCameraPanel"
            cameraCalc: root._calc
        }
    }
}

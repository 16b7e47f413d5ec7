import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The editor of a transect pattern (survey, corridor scan). Until the pattern's shape is complete it shows only
// the help text; then three tabs: the pattern's own values with the camera and statistics, terrain following,
// and presets. The pattern's values come from transectValuesComponent, loaded in the first tab and again in
// the presets tab, where its item gets forPresets true.
ColumnLayout {
    id: root
    objectName: "transectStyleEditor"
    spacing: 4

    property var missionItem: null
    property bool transectAreaDefinitionComplete: false
    property string transectAreaDefinitionHelp: ""
    property string transectValuesHeaderName: ""
    property Component transectValuesComponent: null
    property bool absoluteAltitudeAllowed: false
    property bool vehicleFlightIsFrontal: true

    readonly property var _cameraCalc: missionItem ? missionItem.cameraCalc : null
    /// Open on the presets tab (the plan view's setting, set by the item list as the editor loads).
    property bool presetsTabFirst: false
    readonly property real _minTriggerInterval: _cameraCalc ? _cameraCalc.minTriggerInterval.rawValue : 0
    readonly property bool _intervalTooShort: missionItem !== null && missionItem.cameraShots > 0
                                              && _minTriggerInterval !== 0
                                              && _minTriggerInterval > missionItem.timeBetweenShots

    function _loadValues(loader, forPresets) {
        if (loader.item && loader.item.hasOwnProperty("forPresets")) {
            loader.item.forPresets = forPresets
        }
        if (loader.item && loader.item.hasOwnProperty("missionItem")) {
            loader.item.missionItem = Qt.binding(function() { return root.missionItem })
        }
    }

    Label {
        textFormat: Text.PlainText
        objectName: "areaHelp"
        visible: !root.transectAreaDefinitionComplete
        text: root.transectAreaDefinitionHelp
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    ColumnLayout {
        visible: root.transectAreaDefinitionComplete
        Layout.fillWidth: true

        Label {
            objectName: "intervalWarning"
            visible: root._intervalTooShort
            text: qsTr("WARNING: Photo interval is below minimum interval (%1 secs) supported by camera.")
                    .arg(root._minTriggerInterval.toFixed(1))
            color: "orange"
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        TabBar {
            id: tabBar
            objectName: "editorTabs"
            Layout.fillWidth: true
            Connections {
                target: root
                function onPresetsTabFirstChanged() { tabBar.currentIndex = root.presetsTabFirst ? 2 : 0 }
            }
            TabButton { text: qsTr("Grid") }
            TabButton { text: qsTr("Terrain") }
            TabButton { text: qsTr("Presets") }
        }

        // The tabs' pages in a column, only the current one shown: a stack layout keeps the height of its first
        // look and would squeeze a page that grows afterwards (its check boxes under the camera's heading).
        ColumnLayout {
            Layout.fillWidth: true

            ColumnLayout {
                objectName: "valuesTab"
                visible: tabBar.currentIndex === 0
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; text: root.transectValuesHeaderName; font.bold: true }
                Loader {
                    objectName: "valuesLoader"
                    sourceComponent: root.transectValuesComponent
                    Layout.fillWidth: true
                    // Grows with its values (check boxes shown once the item is known) instead of covering what follows.
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    onLoaded: root._loadValues(this, false)
                }
                Label { objectName: "cameraHeading"; text: qsTr("Camera"); font.bold: true }
                CameraCalcCamera {
                    cameraCalc: root._cameraCalc
                    Layout.fillWidth: true
                }
                CameraCalcGrid {
                    cameraCalc: root._cameraCalc
                    vehicleFlightIsFrontal: root.vehicleFlightIsFrontal
                    Layout.fillWidth: true
                }
                Label { text: qsTr("Statistics"); font.bold: true }
                GridLayout {
                    objectName: "statistics"
                    columns: 2
                    Label { text: qsTr("Survey Area") }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "surveyAreaValue"
                        text: root.missionItem ? Math.round(root.missionItem.coveredArea) + " m\u00B2" : ""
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
                        text: root.missionItem ? root.missionItem.timeBetweenShots.toFixed(1) + " " + qsTr("secs") : ""
                    }
                    Label { text: qsTr("Trigger Distance") }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "triggerDistanceValue"
                        text: root._cameraCalc ? root._cameraCalc.adjustedFootprintFrontal.valueString + " "
                                                 + root._cameraCalc.adjustedFootprintFrontal.units : ""
                    }
                }
            }

            TransectStyleComplexItemTerrainFollow {
                visible: tabBar.currentIndex === 1
                Layout.fillWidth: true
                missionItem: root.missionItem
                absoluteAltitudeAllowed: root.absoluteAltitudeAllowed
            }

            ColumnLayout {
                objectName: "presetsTab"
                visible: tabBar.currentIndex === 2
                Layout.fillWidth: true
                enabled: root.missionItem !== null && root.missionItem.presetsSupported
                RowLayout {
                    ComboBox {
                        id: presetCombo
                        objectName: "presetCombo"
                        model: root.missionItem ? root.missionItem.presetNames : []
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "applyPresetButton"
                        text: qsTr("Apply Preset")
                        enabled: presetCombo.currentIndex >= 0
                        onClicked: root.missionItem.loadPreset(presetCombo.currentText)
                    }
                    Button {
                        objectName: "deletePresetButton"
                        text: qsTr("Delete Preset")
                        enabled: presetCombo.currentIndex >= 0
                        onClicked: root.missionItem.deletePreset(presetCombo.currentText)
                    }
                }
                RowLayout {
                    TextField {
                        id: presetName
                        objectName: "presetNameField"
                        placeholderText: qsTr("Preset name")
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "savePresetButton"
                        text: qsTr("Save Settings As Preset")
                        enabled: presetName.text.trim() !== ""
                        onClicked: root.missionItem.savePreset(presetName.text.trim())
                    }
                }
                Label { textFormat: Text.PlainText; text: root.transectValuesHeaderName; font.bold: true }
                Loader {
                    objectName: "presetValuesLoader"
                    sourceComponent: root.transectValuesComponent
                    Layout.fillWidth: true
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    onLoaded: root._loadValues(this, true)
                }
                CameraCalcGrid {
                    cameraCalc: root._cameraCalc
                    vehicleFlightIsFrontal: root.vehicleFlightIsFrontal
                    Layout.fillWidth: true
                }
            }
        }
    }
}

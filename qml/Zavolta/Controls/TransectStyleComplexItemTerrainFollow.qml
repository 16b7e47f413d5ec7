import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The terrain tab of a transect pattern's editor: the altitude mode of the camera calculator and, while the
// pattern follows terrain itself, the tolerance and the climb and descent limits.
ColumnLayout {
    id: root
    objectName: "transectTerrainFollow"
    spacing: 4

    property var missionItem: null
    /// The vehicle flies terrain-frame altitudes.
    property bool terrainFrameSupported: {
        var controller = missionItem ? missionItem.masterController : null
        var vehicle = controller ? controller.controllerVehicle : null
        return vehicle ? vehicle.supportsTerrainFrame : false
    }
    /// The plan view offers absolute altitudes.
    property bool absoluteAltitudeAllowed: false

    // The altitude modes of ZavoltaQmlGlobal.AltMode.
    readonly property int _relative: 1
    readonly property int _absolute: 2
    readonly property int _calcAboveTerrain: 3
    readonly property int _terrainFrame: 4

    readonly property var _cameraCalc: missionItem ? missionItem.cameraCalc : null
    readonly property bool _followsTerrain: _cameraCalc !== null && _cameraCalc.distanceMode === _calcAboveTerrain

    /// The modes offered, as { text, mode } in menu order.
    readonly property var modes: {
        var list = [{ text: qsTr("Relative To Launch"), mode: _relative }]
        if (absoluteAltitudeAllowed && _cameraCalc && _cameraCalc.isManualCamera) {
            list.push({ text: qsTr("AMSL"), mode: _absolute })
        }
        list.push({ text: qsTr("Calc Above Terrain"), mode: _calcAboveTerrain })
        if (terrainFrameSupported) {
            list.push({ text: qsTr("Terrain Frame"), mode: _terrainFrame })
        }
        return list
    }

    function _modeIndex() {
        if (!_cameraCalc) {
            return -1
        }
        for (var i = 0; i < modes.length; i++) {
            if (modes[i].mode === _cameraCalc.distanceMode) {
                return i
            }
        }
        return -1
    }

    RowLayout {
        Label { text: qsTr("Altitude Mode") }
        ComboBox {
            id: modeCombo
            objectName: "altitudeModeCombo"
            model: root.modes
            textRole: "text"
            currentIndex: root._modeIndex()
            Layout.fillWidth: true
            onActivated: function(index) {
                root._cameraCalc.distanceMode = root.modes[index].mode
            }
        }
    }

    GridLayout {
        columns: 2
        enabled: root._followsTerrain

        Label { text: qsTr("Tolerance") }
        CameraCalcFactField {
            objectName: "toleranceField"
            fact: root.missionItem ? root.missionItem.terrainAdjustTolerance : null
            Layout.fillWidth: true
        }
        Label { text: qsTr("Max Climb Rate") }
        CameraCalcFactField {
            objectName: "maxClimbRateField"
            fact: root.missionItem ? root.missionItem.terrainAdjustMaxClimbRate : null
            Layout.fillWidth: true
        }
        Label { text: qsTr("Max Descent Rate") }
        CameraCalcFactField {
            objectName: "maxDescentRateField"
            fact: root.missionItem ? root.missionItem.terrainAdjustMaxDescentRate : null
            Layout.fillWidth: true
        }
    }
}

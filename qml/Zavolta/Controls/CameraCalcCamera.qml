import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The camera choice of a camera pattern's editor: brand and model of a known camera, or the manual or custom
// entry; orientation and the sensor description for any camera but manual, editable only for the custom one.
ColumnLayout {
    id: root
    objectName: "cameraCalcCamera"
    spacing: 4

    property var cameraCalc: null

    readonly property bool _manual: cameraCalc ? cameraCalc.isManualCamera : true
    readonly property bool _custom: cameraCalc ? cameraCalc.isCustomCamera : false
    readonly property bool _known: cameraCalc && !_manual && !_custom

    function _selectBrand() {
        brandCombo.currentIndex = cameraCalc ? brandCombo.find(cameraCalc.cameraBrand) : -1
    }
    function _selectModel() {
        modelCombo.currentIndex = cameraCalc ? modelCombo.find(cameraCalc.cameraModel) : -1
    }

    Connections {
        target: root.cameraCalc
        function onCameraBrandChanged() { root._selectBrand() }
        function onCameraModelChanged() { root._selectModel() }
        function onCameraModelListChanged() { root._selectModel() }
    }

    ComboBox {
        id: brandCombo
        objectName: "brandCombo"
        Layout.fillWidth: true
        model: root.cameraCalc ? root.cameraCalc.cameraBrandList : []
        onModelChanged: root._selectBrand()
        Component.onCompleted: root._selectBrand()
        onActivated: function(index) { root.cameraCalc.cameraBrand = textAt(index) }
    }

    ComboBox {
        id: modelCombo
        objectName: "modelCombo"
        Layout.fillWidth: true
        visible: root._known
        model: root.cameraCalc ? root.cameraCalc.cameraModelList : []
        onModelChanged: root._selectModel()
        Component.onCompleted: root._selectModel()
        onActivated: function(index) { root.cameraCalc.cameraModel = textAt(index) }
    }

    ColumnLayout {
        objectName: "cameraSpecs"
        visible: root.cameraCalc !== null && !root._manual
        spacing: 4

        RowLayout {
            objectName: "orientation"
            visible: root.cameraCalc !== null && !root.cameraCalc.fixedOrientation.value
            RadioButton {
                objectName: "landscapeButton"
                text: qsTr("Landscape")
                checked: root.cameraCalc !== null && !!root.cameraCalc.landscape.value
                onClicked: root.cameraCalc.landscape.value = 1
            }
            RadioButton {
                objectName: "portraitButton"
                text: qsTr("Portrait")
                checked: root.cameraCalc !== null && !root.cameraCalc.landscape.value
                onClicked: root.cameraCalc.landscape.value = 0
            }
        }

        GridLayout {
            columns: 3
            enabled: root._custom

            Label { text: "" }
            Label { text: qsTr("Width") }
            Label { text: qsTr("Height") }

            Label { text: qsTr("Sensor") }
            CameraCalcFactField {
                objectName: "sensorWidthField"
                fact: root.cameraCalc ? root.cameraCalc.sensorWidth : null
                Layout.fillWidth: true
            }
            CameraCalcFactField {
                objectName: "sensorHeightField"
                fact: root.cameraCalc ? root.cameraCalc.sensorHeight : null
                Layout.fillWidth: true
            }

            Label { text: qsTr("Image") }
            CameraCalcFactField {
                objectName: "imageWidthField"
                fact: root.cameraCalc ? root.cameraCalc.imageWidth : null
                Layout.fillWidth: true
            }
            CameraCalcFactField {
                objectName: "imageHeightField"
                fact: root.cameraCalc ? root.cameraCalc.imageHeight : null
                Layout.fillWidth: true
            }

            Label { text: qsTr("Focal length") }
            CameraCalcFactField {
                objectName: "focalLengthField"
                fact: root.cameraCalc ? root.cameraCalc.focalLength : null
                Layout.fillWidth: true
                Layout.columnSpan: 2
            }
        }
    }
}

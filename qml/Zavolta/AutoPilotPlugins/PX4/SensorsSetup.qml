import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The PX4 sensor calibrations: a button per calibration with its confirmation, the autopilot's log and
// progress, and the six orientation pictures while an orientation calibration runs.
Item {
    id: root
    objectName: "sensorsSetup"

    property var vehicleComponent: null
    readonly property string defaultLogText: qsTr("Select a calibration to begin.")
    property string pendingCalibration: ""

    SensorsComponentController {
        id: controller
        statusLog: statusTextAreaItem
        progressBar: progressBarItem
        compassButton: compassButtonItem
        gyroButton: gyroButtonItem
        accelButton: accelButtonItem
        airspeedButton: airspeedButtonItem
        levelButton: levelButtonItem
        cancelButton: cancelButtonItem
        setOrientationsButton: setOrientationsButtonItem
        orientationCalAreaHelpText: orientationHelpItem

        onResetStatusTextArea: statusTextAreaItem.text = root.defaultLogText
        onMagCalComplete: orientationsDialog.open()
    }

    Component.onCompleted: {
        if (controller.usingUDPLink() && !Zavolta.corePlugin.options.wifiReliableForCalibration) {
            wifiWarning.open()
        }
    }

    function startCalibration(kind) {
        switch (kind) {
        case "compass": controller.calibrateCompass(); break
        case "gyro": controller.calibrateGyro(); break
        case "accel": controller.calibrateAccel(); break
        case "level": controller.calibrateLevel(); break
        case "airspeed": controller.calibrateAirspeed(); break
        }
    }

    function confirm(kind) {
        pendingCalibration = kind
        confirmDialog.open()
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelWidth

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Button { id: compassButtonItem; objectName: "compassButton"; text: qsTr("Compass"); onClicked: root.confirm("compass") }
            Button { id: gyroButtonItem; objectName: "gyroButton"; text: qsTr("Gyroscope"); onClicked: root.confirm("gyro") }
            Button { id: accelButtonItem; objectName: "accelButton"; text: qsTr("Accelerometer"); onClicked: root.confirm("accel") }
            Button { id: levelButtonItem; objectName: "levelButton"; text: qsTr("Level Horizon"); onClicked: root.confirm("level") }
            Button {
                id: airspeedButtonItem
                objectName: "airspeedButton"
                text: qsTr("Airspeed")
                visible: root.vehicleComponent ? root.vehicleComponent.airspeedCalSupported === true : false
                onClicked: root.confirm("airspeed")
            }
            Button { id: setOrientationsButtonItem; objectName: "setOrientationsButton"; text: qsTr("Orientations"); onClicked: orientationsDialog.open() }
            Button { objectName: "factoryResetButton"; text: qsTr("Factory reset"); onClicked: controller.resetFactoryParameters() }
            Button { id: cancelButtonItem; objectName: "cancelButton"; text: qsTr("Cancel"); enabled: false; onClicked: controller.cancelCalibration() }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ProgressBar { id: progressBarItem; objectName: "progressBar"; from: 0; to: 1; Layout.fillWidth: true }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: controller.showOrientationCalArea

                ColumnLayout {
                    anchors.fill: parent
                    Label { id: orientationHelpItem; objectName: "orientationHelp"; wrapMode: Text.WordWrap; Layout.fillWidth: true }
                    GridLayout {
                        columns: 3
                        OrientationSide { title: qsTr("Down"); visible: controller.orientationCalDownSideVisible; done: controller.orientationCalDownSideDone; inProgress: controller.orientationCalDownSideInProgress; rotate: controller.orientationCalDownSideRotate }
                        OrientationSide { title: qsTr("Upside Down"); visible: controller.orientationCalUpsideDownSideVisible; done: controller.orientationCalUpsideDownSideDone; inProgress: controller.orientationCalUpsideDownSideInProgress; rotate: controller.orientationCalUpsideDownSideRotate }
                        OrientationSide { title: qsTr("Left"); visible: controller.orientationCalLeftSideVisible; done: controller.orientationCalLeftSideDone; inProgress: controller.orientationCalLeftSideInProgress; rotate: controller.orientationCalLeftSideRotate }
                        OrientationSide { title: qsTr("Right"); visible: controller.orientationCalRightSideVisible; done: controller.orientationCalRightSideDone; inProgress: controller.orientationCalRightSideInProgress; rotate: controller.orientationCalRightSideRotate }
                        OrientationSide { title: qsTr("Nose Down"); visible: controller.orientationCalNoseDownSideVisible; done: controller.orientationCalNoseDownSideDone; inProgress: controller.orientationCalNoseDownSideInProgress; rotate: controller.orientationCalNoseDownSideRotate }
                        OrientationSide { title: qsTr("Tail Down"); visible: controller.orientationCalTailDownSideVisible; done: controller.orientationCalTailDownSideDone; inProgress: controller.orientationCalTailDownSideInProgress; rotate: controller.orientationCalTailDownSideRotate }
                    }
                }
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !controller.showOrientationCalArea
                TextArea { id: statusTextAreaItem; objectName: "statusLog"; readOnly: true; wrapMode: Text.WordWrap; text: root.defaultLogText }
            }
        }
    }

    component OrientationSide: Rectangle {
        property string title
        property bool done
        property bool inProgress
        property bool rotate
        implicitWidth: ScreenTools.defaultFontPixelWidth * 16
        implicitHeight: ScreenTools.defaultFontPixelHeight * 4
        color: inProgress ? "yellow" : (done ? "green" : "red")
        Label {
            anchors.centerIn: parent
            text: parent.title + "\n" + (parent.inProgress ? (parent.rotate ? qsTr("Rotate") : qsTr("Hold Still"))
                                                          : (parent.done ? qsTr("Completed") : qsTr("Incomplete")))
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Dialog {
        id: confirmDialog
        objectName: "calibrationConfirmDialog"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        ColumnLayout {
            Label { text: qsTr("Click Ok to start calibration.") }
            Label {
                visible: root.pendingCalibration === "compass" || root.pendingCalibration === "accel"
                text: qsTr("Autopilot Orientation")
            }
            ComboBox {
                visible: root.pendingCalibration === "compass" || root.pendingCalibration === "accel"
                property var fact: controller.parameterExists(-1, "SENS_BOARD_ROT") ? controller.getParameterFact(-1, "SENS_BOARD_ROT") : null
                model: fact ? fact.enumStrings : []
                currentIndex: fact ? fact.enumIndex : -1
                onActivated: if (fact) fact.value = fact.enumValues[currentIndex]
            }
        }
        onAccepted: root.startCalibration(root.pendingCalibration)
    }

    Dialog {
        id: orientationsDialog
        objectName: "orientationsDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Set Orientations")
        standardButtons: Dialog.Close
        Button {
            text: qsTr("Reboot Vehicle")
            onClicked: { controller.vehicle.rebootVehicle(); orientationsDialog.close() }
        }
    }

    Dialog {
        id: cancelMessage
        objectName: "calibrationCancelMessage"
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: controller.waitingForCancel
        title: qsTr("Calibration Cancel")
        Label { text: qsTr("Waiting for Vehicle to response to Cancel. This may take a few seconds.") }
    }

    Dialog {
        id: wifiWarning
        objectName: "wifiCalibrationWarning"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Sensor Calibration")
        standardButtons: Dialog.Ok
        Label {
            width: root.width / 2
            wrapMode: Text.WordWrap
            text: qsTr("Performing sensor calibration over a WiFi connection is known to be unreliable. You should disconnect and perform calibration using a direct USB connection instead.")
        }
    }
}

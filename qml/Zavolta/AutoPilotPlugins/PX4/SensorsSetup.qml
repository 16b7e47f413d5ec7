import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../../Controls"
import "../../FactControls"
import "../../VehicleSetup"

// The PX4 sensor calibrations: a button per calibration with its confirmation, the autopilot's log and
// progress, and the six orientation pictures while an orientation calibration runs.
Item {
    id: root
    objectName: "sensorsSetup"

    property var vehicleComponent: null
    readonly property string defaultLogText: qsTr("Select a calibration to begin.")
    property string pendingCalibration: ""

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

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
        statusTextAreaItem.text = ""
        switch (kind) {
        case "compass": controller.calibrateCompass(); break
        case "gyro": controller.calibrateGyro(); break
        case "accel": controller.calibrateAccel(); break
        case "level": controller.calibrateLevel(); break
        case "airspeed": controller.calibrateAirspeed(); break
        }
    }

    /// The parameter's value, or 0 when the vehicle lacks it.
    function parameterValue(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name).rawValue : 0
    }

    function confirm(kind) {
        if (question.ask(controller.vehicle)) {
            pendingCalibration = kind
            confirmDialog.open()
        }
    }
    // The page goes with its vehicle; the question is asked for it and names it among others.
    VehicleQuestion {
        id: question
        onGone: confirmDialog.close()
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelWidth

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 18
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 18
            SetupButton { id: compassButtonItem; objectName: "compassButton"; text: qsTr("Compass"); onClicked: root.confirm("compass") }
            SetupButton { id: gyroButtonItem; objectName: "gyroButton"; text: qsTr("Gyroscope"); onClicked: root.confirm("gyro") }
            SetupButton { id: accelButtonItem; objectName: "accelButton"; text: qsTr("Accelerometer"); onClicked: root.confirm("accel") }
            SetupButton { id: levelButtonItem; objectName: "levelButton"; text: qsTr("Level Horizon"); onClicked: root.confirm("level") }
            SetupButton {
                id: airspeedButtonItem
                objectName: "airspeedButton"
                text: qsTr("Airspeed")
                visible: root.vehicleComponent ? root.vehicleComponent.airspeedCalSupported === true : false
                onClicked: root.confirm("airspeed")
            }
            SetupButton { id: setOrientationsButtonItem; objectName: "setOrientationsButton"; text: qsTr("Orientations"); onClicked: orientationsDialog.open() }
            SetupButton { enabled: compassButtonItem.enabled; objectName: "factoryResetButton"; text: qsTr("Factory reset"); onClicked: factoryResetDialog.open() }
            SetupButton { id: cancelButtonItem; objectName: "cancelButton"; text: qsTr("Cancel"); enabled: false; onClicked: controller.cancelCalibration() }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ProgressBar { id: progressBarItem; objectName: "progressBar"; from: 0; to: 1; Layout.fillWidth: true }

            ColumnLayout {
                Layout.fillWidth: true
                visible: controller.showOrientationCalArea
                spacing: ScreenTools.defaultFontPixelHeight / 2

                Label { id: orientationHelpItem; objectName: "orientationHelp"; wrapMode: Text.WordWrap; Layout.fillWidth: true; color: zvtPal.text }
                GridLayout {
                    columns: 3
                    columnSpacing: ScreenTools.defaultFontPixelWidth
                    rowSpacing: ScreenTools.defaultFontPixelWidth
                    OrientationSide { title: qsTr("Down"); side: "Down"; rotate: controller.orientationCalDownSideRotate; visible: controller.orientationCalDownSideVisible; done: controller.orientationCalDownSideDone; inProgress: controller.orientationCalDownSideInProgress; inProgressText: controller.orientationCalDownSideRotate ? qsTr("Rotate") : qsTr("Hold Still") }
                    OrientationSide { title: qsTr("Upside Down"); side: "UpsideDown"; rotate: controller.orientationCalUpsideDownSideRotate; visible: controller.orientationCalUpsideDownSideVisible; done: controller.orientationCalUpsideDownSideDone; inProgress: controller.orientationCalUpsideDownSideInProgress; inProgressText: controller.orientationCalUpsideDownSideRotate ? qsTr("Rotate") : qsTr("Hold Still") }
                    OrientationSide { title: qsTr("Left"); side: "Left"; rotate: controller.orientationCalLeftSideRotate; visible: controller.orientationCalLeftSideVisible; done: controller.orientationCalLeftSideDone; inProgress: controller.orientationCalLeftSideInProgress; inProgressText: controller.orientationCalLeftSideRotate ? qsTr("Rotate") : qsTr("Hold Still") }
                    OrientationSide { title: qsTr("Right"); side: "Right"; rotate: controller.orientationCalRightSideRotate; visible: controller.orientationCalRightSideVisible; done: controller.orientationCalRightSideDone; inProgress: controller.orientationCalRightSideInProgress; inProgressText: controller.orientationCalRightSideRotate ? qsTr("Rotate") : qsTr("Hold Still") }
                    OrientationSide { title: qsTr("Nose Down"); side: "NoseDown"; rotate: controller.orientationCalNoseDownSideRotate; visible: controller.orientationCalNoseDownSideVisible; done: controller.orientationCalNoseDownSideDone; inProgress: controller.orientationCalNoseDownSideInProgress; inProgressText: controller.orientationCalNoseDownSideRotate ? qsTr("Rotate") : qsTr("Hold Still") }
                    OrientationSide { title: qsTr("Tail Down"); side: "TailDown"; rotate: controller.orientationCalTailDownSideRotate; visible: controller.orientationCalTailDownSideVisible; done: controller.orientationCalTailDownSideDone; inProgress: controller.orientationCalTailDownSideInProgress; inProgressText: controller.orientationCalTailDownSideRotate ? qsTr("Rotate") : qsTr("Hold Still") }
                }
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                TextArea { textFormat: Text.PlainText; id: statusTextAreaItem; objectName: "statusLog"; readOnly: true; wrapMode: Text.WordWrap; text: root.defaultLogText }
            }
        }
    }

    component OrientationSelector: RowLayout {
        property string label
        property string paramName
        property bool shown: true
        readonly property bool available: shown && controller.parameterExists(-1, paramName)
        visible: available
        spacing: ScreenTools.defaultFontPixelWidth
        Label { textFormat: Text.PlainText; text: parent.label; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22 }
        FactEditor { fact: parent.available ? controller.getParameterFact(-1, parent.paramName) : null }
    }

    Dialog {
        id: confirmDialog
        objectName: "calibrationConfirmDialog"
        anchors.centerIn: parent
        modal: true
        title: {
            switch (root.pendingCalibration) {
            case "compass": return qsTr("Calibrate Compass")
            case "gyro": return qsTr("Calibrate Gyro")
            case "accel": return qsTr("Calibrate Accelerometer")
            case "level": return qsTr("Calibrate Level Horizon")
            case "airspeed": return qsTr("Calibrate Airspeed")
            }
            return ""
        }
        standardButtons: Dialog.Ok | Dialog.Cancel
        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight / 2
            Label { objectName: "calibrationConfirmText"; textFormat: Text.PlainText; text: question.named(qsTr("Click Ok to start calibration.")) }
            OrientationSelector {
                objectName: "calibrationBoardOrientation"
                visible: root.pendingCalibration === "compass" || root.pendingCalibration === "accel"
                label: qsTr("Autopilot Orientation")
                paramName: "SENS_BOARD_ROT"
            }
        }
        onAccepted: {
            if (question.take()) {
                root.startCalibration(root.pendingCalibration)
            }
        }
        onRejected: question.clear()
    }

    Dialog {
        id: factoryResetDialog
        objectName: "factoryResetDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Factory reset")
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label { text: qsTr("Reset every parameter of the vehicle to its factory default?") }
        onAccepted: controller.resetFactoryParameters()
    }

    Dialog {
        id: orientationsDialog
        objectName: "orientationsDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Set Orientations")
        standardButtons: Dialog.Close
        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight / 2
            Label {
                Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 50
                wrapMode: Text.WordWrap
                text: qsTr("Reboot the vehicle after changing an orientation for the change to take effect.")
            }
            OrientationSelector { objectName: "boardOrientation"; label: qsTr("Autopilot Orientation"); paramName: "SENS_BOARD_ROT" }
            // External compasses only: an internal one (rotation -1) turns with the autopilot.
            Repeater {
                model: 3
                OrientationSelector {
                    objectName: "compassOrientation" + index
                    label: qsTr("Compass %1 Orientation").arg(index)
                    paramName: "CAL_MAG" + index + "_ROT"
                    shown: root.parameterValue("CAL_MAG" + index + "_ID") !== 0 && root.parameterValue(paramName) >= 0
                }
            }
            Button {
                text: qsTr("Reboot Vehicle")
                onClicked: { controller.vehicle.rebootVehicle(); orientationsDialog.close() }
            }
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
            objectName: "wifiCalibrationWarningText"
            width: Math.min(root.width * 0.8, ScreenTools.defaultFontPixelWidth * 56)
            wrapMode: Text.WordWrap
            text: qsTr("Performing sensor calibration over a WiFi connection is known to be unreliable. You should disconnect and perform calibration using a direct USB connection instead.")
        }
    }
}

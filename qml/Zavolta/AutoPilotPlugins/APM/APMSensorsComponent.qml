import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

import "../../VehicleSetup"

// The ArduPilot sensors page: a button per calibration, its dialog, the autopilot's log and progress, and the
// six orientation pictures while the full accelerometer calibration runs.
Item {
    id: root
    objectName: "apmSensorsSetup"

    property var vehicleComponent: null
    readonly property var vehicle: controller.vehicle
    readonly property string defaultLogText: qsTr("Select a calibration to begin.")
    property bool settingsAfterCheck: false
    /// The calibration buttons as the controller last set them.
    property bool calButtonsEnabled: true

    APMSensorsComponentController {
        id: controller
        statusLog: statusTextArea
        progressBar: progressBar
        nextButton: nextButton
        cancelButton: cancelButton
        orientationCalAreaHelpText: orientationHelp

        onResetStatusTextArea: statusTextArea.text = root.defaultLogText
        onSetAllCalButtonsEnabled: function(enabled) { root.calButtonsEnabled = enabled }
        onCalibrationComplete: function(calType) {
            if (calType === 4) {
                rebootDialog.open()
            } else if (calType === 3) {
                compassResultDialog.open()
            }
        }
        onWaitingForCancelChanged: {
            if (controller.waitingForCancel) {
                cancelDialog.open()
            } else {
                cancelDialog.close()
            }
        }
    }

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name) : null
    }

    // The device id parameters the vehicle has, in order.
    function deviceIdFacts() {
        var facts = []
        for (var i = 1; i <= 8; i++) {
            var f = fact(i === 1 ? "COMPASS_DEV_ID" : "COMPASS_DEV_ID" + i)
            if (f) {
                facts.push(f)
            }
        }
        return facts
    }

    function priorityFacts() {
        var facts = []
        for (var i = 1; i <= 3; i++) {
            var f = fact("COMPASS_PRIO" + i + "_ID")
            if (f) {
                facts.push(f)
            }
        }
        return facts
    }

    // True when the device ids and priorities are consistent.
    function compassParametersValid() {
        var seen = []
        var gap = false
        var ids = deviceIdFacts()
        for (var i = 0; i < ids.length; i++) {
            var id = ids[i].rawValue
            if (id === 0) {
                gap = true
                continue
            }
            if (seen.indexOf(id) >= 0 || gap) {
                return false
            }
            seen.push(id)
        }
        var priorities = []
        var prio = priorityFacts()
        for (var j = 0; j < prio.length; j++) {
            var value = prio[j].rawValue
            if (value === 0) {
                continue
            }
            if (seen.indexOf(value) < 0 || priorities.indexOf(value) >= 0) {
                return false
            }
            priorities.push(value)
        }
        return true
    }

    function repairCompassParameters() {
        var seen = []
        var ids = deviceIdFacts()
        for (var i = 0; i < ids.length; i++) {
            var id = ids[i].rawValue
            if (id === 0) {
                continue
            }
            if (seen.indexOf(id) >= 0) {
                ids[i].rawValue = 0
                continue
            }
            seen.push(id)
            for (var k = 0; k < i; k++) {
                if (ids[k].rawValue === 0) {
                    ids[k].rawValue = id
                    ids[i].rawValue = 0
                    break
                }
            }
        }
        var priorities = []
        var prio = priorityFacts()
        for (var j = 0; j < prio.length; j++) {
            var value = prio[j].rawValue
            if (value === 0) {
                continue
            }
            if (seen.indexOf(value) < 0 || priorities.indexOf(value) >= 0) {
                prio[j].rawValue = 0
            } else {
                priorities.push(value)
            }
        }
    }

    function openAfterCheck(settings) {
        settingsAfterCheck = settings
        if (compassParametersValid()) {
            (settings ? settingsDialog : compassDialog).open()
        } else {
            compassCheckDialog.open()
        }
    }

    function fastCalibrationMask() {
        var mask = 0
        for (var i = 1; i <= 3; i++) {
            var f = fact("COMPASS_PRIO" + i + "_ID")
            if (f && f.rawValue !== 0) {
                mask |= 1 << (i - 1)
            }
        }
        return mask
    }

    /// The edition's airspeed page of fixed-wing and VTOL vehicles in the right-hand area, where it exists.
    readonly property string airspeedPageUrl: "qrc:/Plugins/AirspeedManager/qml/AirspeedSettings.qml"
    function showAirspeedPage() {
        if (!root.vehicle || !(root.vehicle.fixedWing || root.vehicle.vtol)) {
            return false
        }
        var component = Qt.createComponent(airspeedPageUrl)
        if (component.status !== Component.Ready) {
            return false
        }
        airspeedPage.setSource(airspeedPageUrl, { vehicle: root.vehicle, sensorsController: controller })
        return true
    }

    function startCalibration(kind) {
        airspeedPage.source = ""
        statusTextArea.text = ""
        switch (kind) {
        case "gyro": controller.calibrateGyro(); break
        case "level": controller.levelHorizon(); break
        case "pressure": controller.calibratePressure(); break
        case "compassmot": controller.calibrateMotorInterference(); break
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelWidth

        ColumnLayout {
            id: buttonColumn
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 18
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 18

            ColumnLayout {
                id: calibrationButtons
                objectName: "calibrationButtons"
                Layout.fillWidth: true
                // Closed too while a compass calibration's start waits for the vehicle's answer.
                enabled: root.calButtonsEnabled && !controller.compassStartPending
                SetupButton { objectName: "accelButton"; text: qsTr("Accelerometer"); onClicked: accelDialog.open() }
                SetupButton {
                    objectName: "compassButton"; text: qsTr("Compass")
                    onClicked: controller.accelSetupNeeded ? prerequisiteDialog.show(qsTr("Accelerometer must be calibrated prior to Compass."))
                                                           : root.openAfterCheck(false)
                }
                SetupButton {
                    objectName: "levelButton"; text: qsTr("Level Horizon")
                    onClicked: controller.accelSetupNeeded ? prerequisiteDialog.show(qsTr("Accelerometer must be calibrated prior to Level Horizon."))
                                                           : root.startCalibration("level")
                }
                SetupButton { objectName: "gyroButton"; text: qsTr("Gyro"); onClicked: root.startCalibration("gyro") }
                SetupButton {
                    objectName: "pressureButton"
                    text: root.vehicle && (root.vehicle.fixedWing || root.vehicle.vtol) ? qsTr("Airspeed") : qsTr("Pressure")
                    onClicked: if (!root.showAirspeedPage()) root.startCalibration("pressure")
                }
                SetupButton { objectName: "compassMotButton"; text: qsTr("CompassMot"); onClicked: root.startCalibration("compassmot") }
                SetupButton { objectName: "settingsButton"; text: qsTr("Sensor Settings"); onClicked: root.openAfterCheck(true) }
            }

            SetupButton { id: nextButton; objectName: "nextButton"; text: qsTr("Next"); enabled: false; onClicked: controller.nextClicked() }
            SetupButton { id: cancelButton; objectName: "cancelButton"; text: qsTr("Cancel"); enabled: false; onClicked: controller.cancelCalibration() }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ProgressBar { id: progressBar; objectName: "progressBar"; Layout.fillWidth: true; from: 0; to: 1; visible: airspeedPage.status !== Loader.Ready }

            Loader {
                id: airspeedPage
                objectName: "airspeedPage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: status === Loader.Ready
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: controller.showOrientationCalArea
                spacing: ScreenTools.defaultFontPixelHeight / 2

                Label { id: orientationHelp; objectName: "orientationHelp"; Layout.fillWidth: true; wrapMode: Text.WordWrap }
                GridLayout {
                    columns: 3
                    columnSpacing: ScreenTools.defaultFontPixelWidth
                    rowSpacing: ScreenTools.defaultFontPixelWidth
                    Repeater {
                        model: [
                            { name: qsTr("Level"), side: "Down" },
                            { name: qsTr("Left"), side: "Left" },
                            { name: qsTr("Right"), side: "Right" },
                            { name: qsTr("Nose Down"), side: "NoseDown" },
                            { name: qsTr("Nose Up"), side: "TailDown" },
                            { name: qsTr("Back"), side: "UpsideDown" }
                        ]
                        OrientationSide {
                            required property var modelData
                            title: modelData.name
                            side: modelData.side
                            visible: controller["orientationCal" + modelData.side + "SideVisible"]
                            done: controller["orientationCal" + modelData.side + "SideDone"]
                            inProgress: controller["orientationCal" + modelData.side + "SideInProgress"]
                            inProgressText: qsTr("In Progress")
                        }
                    }
                }
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: airspeedPage.status !== Loader.Ready
                TextArea { textFormat: Text.PlainText; id: statusTextArea; objectName: "statusLog"; readOnly: true; wrapMode: TextEdit.Wrap; text: root.defaultLogText }
            }
        }
    }

    Dialog {
        id: prerequisiteDialog
        property alias text: prerequisiteLabel.text
        function show(message) { text = message; open() }
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        Label { id: prerequisiteLabel; wrapMode: Text.WordWrap }
    }

    Dialog {
        id: accelDialog
        title: qsTr("Calibrate Accelerometer")
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: { statusTextArea.text = ""; controller.calibrateAccel(simpleAccel.checked) }
        CheckBox { id: simpleAccel; text: qsTr("Simple Accelerometer Calibration") }
    }

    Dialog {
        id: compassCheckDialog
        title: qsTr("Compass parameter check")
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: { root.repairCompassParameters(); (root.settingsAfterCheck ? settingsDialog : compassDialog).open() }
        onRejected: (root.settingsAfterCheck ? settingsDialog : compassDialog).open()
        ColumnLayout {
            Label { text: qsTr("An abnormal priority parameter of the magnetic compass has been detected. Will it be automatically repaired for you?"); wrapMode: Text.WordWrap; Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 50 }
            Label { text: qsTr("Click Ok to fix.") }
        }
    }

    Dialog {
        id: compassDialog
        title: qsTr("Calibrate Compass")
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: {
            statusTextArea.text = ""
            if (fastCalibration.checked) {
                controller.calibrateCompassNorth(Number(latitudeField.text), Number(longitudeField.text), root.fastCalibrationMask())
            } else {
                controller.calibrateCompass()
            }
        }
        ColumnLayout {
            CheckBox { id: fastCalibration; text: qsTr("Fast Calibration") }
            GridLayout {
                columns: 2
                visible: fastCalibration.checked
                Label { text: qsTr("Latitude") }
                TextField { id: latitudeField; objectName: "latitudeField" }
                Label { text: qsTr("Longitude") }
                TextField { id: longitudeField; objectName: "longitudeField" }
                Button {
                    text: qsTr("Use Ground Station Position")
                    onClicked: {
                        var position = Zavolta.zvtPositionManger.gcsPosition
                        if (position.isValid) { latitudeField.text = position.latitude; longitudeField.text = position.longitude }
                    }
                }
                Button {
                    text: qsTr("Use Map Position")
                    onClicked: {
                        var position = Zavolta.flightMapPosition
                        latitudeField.text = position.latitude
                        longitudeField.text = position.longitude
                    }
                }
            }
        }
    }

    Dialog {
        id: settingsDialog
        title: qsTr("Sensor Settings")
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Close
        ColumnLayout {
            Repeater {
                model: 3
                Label {
                    textFormat: Text.PlainText
                    required property int index
                    readonly property var deviceId: root.fact(index === 0 ? "COMPASS_DEV_ID" : "COMPASS_DEV_ID" + (index + 1))
                    readonly property var use: root.fact(index === 0 ? "COMPASS_USE" : "COMPASS_USE" + (index + 1))
                    visible: deviceId !== null && deviceId.rawValue !== 0
                    text: qsTr("Compass %1: %2").arg(index + 1).arg(use && use.rawValue ? qsTr("in use") : qsTr("not in use"))
                }
            }
        }
    }

    Dialog {
        id: compassResultDialog
        title: qsTr("Compass Calibration Complete")
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Close
        ColumnLayout {
            Repeater {
                model: [controller.compass1CalFitness, controller.compass2CalFitness, controller.compass3CalFitness]
                RowLayout {
                    required property var modelData
                    required property int index
                    Label { textFormat: Text.PlainText; text: qsTr("Compass %1").arg(index + 1) }
                    ProgressBar { from: 0; to: 100; value: parent.modelData }
                }
            }
            Button { text: qsTr("Reboot Vehicle"); onClicked: { root.vehicle.rebootVehicle(); compassResultDialog.close() } }
        }
    }

    Dialog {
        id: rebootDialog
        title: qsTr("Calibration Complete")
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Close
        ColumnLayout {
            Label { text: qsTr("Reboot the vehicle for the new calibration to take effect.") }
            Button { text: qsTr("Reboot Vehicle"); onClicked: { root.vehicle.rebootVehicle(); rebootDialog.close() } }
        }
    }

    Dialog {
        id: cancelDialog
        title: qsTr("Calibration Cancel")
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        Label { text: qsTr("Waiting for the vehicle to end the calibration...") }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0
import Custom.Widgets 1.0

import "MrvMotorTest.js" as MotorTest
import "qrc:/Plugins/AirframeSettingsManager/qml/MrvAirframeNames.js" as Names

// The ArduPilot "Motor" page: the frame with its motor letters, the motor output limits, and the motor test:
// each motor alone, all in sequence, and the emergency stop, behind a switch the operator turns on once the
// propellers are off.
Item {
    id: page
    objectName: "motorSetupPage"
    property var vehicleComponent: null

    readonly property var vehicle: controller.vehicle
    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }
    function number(name, missing) {
        var f = fact(name)
        return f ? Number(f.rawValue) : missing
    }

    readonly property bool vtol: vehicle !== null && (vehicle.vtol || number("Q_ENABLE", 0) !== 0)
    readonly property bool multiRotor: vehicle !== null && vehicle.multiRotor
    readonly property int frameClass: number(vtol ? "Q_FRAME_CLASS" : "FRAME_CLASS", -1)
    readonly property int frameType: number(vtol ? "Q_FRAME_TYPE" : "FRAME_TYPE", -1)
    readonly property bool chinese: Zavolta.settingsManager && Zavolta.settingsManager.appSettings
                                    ? Zavolta.settingsManager.appSettings.isChinese : false

    /// The frame class model's entry of the vehicle's frame class and type; null when there is none.
    property var frameEntry: null
    readonly property int motorCount: {
        var functions = []
        for (var n = 1; n <= 16; n++) {
            var f = fact("SERVO" + n + "_FUNCTION")
            functions.push(f ? f.rawValue : null)
        }
        return MotorTest.motorCount(functions, vehicle ? vehicle.motorCount : -1)
    }
    readonly property int columns: Math.max(0, motorCount)

    // The test's state.
    readonly property bool testEnabled: testSwitch.checked
    readonly property int throttle: Number(throttleField.text)
    readonly property int duration: Number(durationField.text)
    /// Per motor (index 0 for motor 1): running its single test.
    property var busy: []
    readonly property bool anyBusy: busy.indexOf(true) >= 0
    /// The motor the sequence tests next (1 for the first).
    property int sequenceNext: 1
    readonly property bool sequenceRunning: sequenceTimer.running

    function findFrameEntry() {
        var model = airframe.frameClassModel
        for (var i = 0; model && i < model.count; i++) {
            var entry = model.get(i)
            if (entry.frameClass === page.frameClass
                    && (entry.frameType === page.frameType || !entry.frameTypeSupported)) {
                return entry
            }
        }
        return null
    }
    function letter(index) {
        return vehicleComponent && typeof vehicleComponent.motorIndexToLetter === "function"
                ? vehicleComponent.motorIndexToLetter(index) : String.fromCharCode(65 + index)
    }
    function setBusy(motorIndex, value) {
        var marks = []
        for (var i = 0; i < columns; i++) {
            marks.push(i === motorIndex ? value : busy[i] === true)
        }
        busy = marks
    }
    function clearBusy() {
        busy = []
    }
    /// Whether the vehicle's safety switch lets the motors turn: its motor-output sensor is normal, or it has none.
    function safetyPasses() {
        var info = vehicle ? vehicle.sysStatusSensorInfo : null
        return MotorTest.safetySwitchPasses(info ? info.sensorNames : [], info ? info.sensorStatus : [],
                                            qsTr("Motor outputs / control"), qsTr("Normal"))
    }
    function safetyFailed() {
        var window = page.Window.window
        if (window && typeof window.showCriticalVehicleMessage === "function") {
            window.showCriticalVehicleMessage(qsTr("Motor test failed. Please check the safety switch."))
        }
    }
    function sendTest(motor) {
        vehicle.motorTest(motor, throttle, throttle === 0 ? 0 : duration, true)
    }
    function testMotor(motorIndex) {
        if (!safetyPasses()) {
            safetyFailed()
            return
        }
        sendTest(motorIndex + 1)
        if (duration > 0 && throttle !== 0) {
            setBusy(motorIndex, true)
            busyTimers.itemAt(motorIndex).restart()
        }
    }
    function testInSequence() {
        if (!safetyPasses()) {
            safetyFailed()
            return
        }
        sequenceNext = 1
        sequenceTimer.interval = duration * 1000 + 1000
        sequenceTimer.start()
    }
    function emergencyStop() {
        sequenceTimer.stop()
        clearBusy()
        if (!vehicle || !safetyPasses()) {
            return
        }
        if (vtol) {
            vehicle.emergencyStop()
        } else {
            for (var motor = 1; motor <= columns; motor++) {
                vehicle.motorTest(motor, 0, 0, true)
            }
        }
    }

    FactPanelController { id: controller }
    MrvAPMAirframeComponentController { id: airframe }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Component.onCompleted: {
        airframe.refreshServoFuncParameters()
        frameEntry = findFrameEntry()
    }

    Timer {
        id: sequenceTimer
        objectName: "motorSequenceTimer"
        repeat: true
        triggeredOnStart: true
        onTriggered: {
            if (page.sequenceNext > page.columns) {
                stop()
                page.clearBusy()
                return
            }
            var index = page.sequenceNext - 1
            page.sequenceNext++
            page.sendTest(index + 1)
            var marks = []
            for (var i = 0; i < page.columns; i++) {
                marks.push(i === index)
            }
            page.busy = marks
        }
    }

    // One timer per motor: the end of its single test.
    Repeater {
        id: busyTimers
        model: page.columns
        Item {
            required property int index
            function restart() { timer.interval = page.duration * 1000; timer.restart() }
            Timer { id: timer; onTriggered: page.setBusy(parent.index, false) }
        }
    }

    component ParamField: RowLayout {
        property string label
        property string param
        readonly property var fact: page.fact(param)
        visible: fact !== null
        Label {
            textFormat: Text.PlainText
            text: parent.label
            color: zvtPal.text
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22
        }
        TextField {
            objectName: "motorField_" + parent.param
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
            text: parent.fact ? parent.fact.valueString : ""
            onEditingFinished: {
                var f = parent.fact
                if (f && f.validate(text, false) === "") {
                    f.value = text
                } else if (f) {
                    text = f.valueString
                }
            }
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        contentWidth: Math.max(width, column.implicitWidth)
        contentHeight: column.implicitHeight
        clip: true

        ColumnLayout {
            id: column
            width: Math.max(implicitWidth, parent.width)
            spacing: ScreenTools.defaultFontPixelHeight / 2

            MrvAirframeRebootTip {
                Layout.fillWidth: true
                vehicle: page.vehicle
            }

            Label {
                objectName: "motorCountWarning"
                visible: page.motorCount === -1
                text: qsTr("Warning: Unable to determine motor count")
                color: zvtPal.warningText
            }

            Label {
                objectName: "motorHelpLink"
                visible: page.multiRotor || page.vtol
                text: "<a href=\"#\">" + qsTr("Click to learn detailed instructions for the installation of electric harmonic motors.") + "</a>"
                color: zvtPal.text
                onLinkActivated: Qt.openUrlExternally(page.vtol ? "https://ardupilot.org/plane/docs/quadplane-frame-setup.html"
                                                                : "https://ardupilot.org/copter/docs/connect-escs-and-motors.html")
            }
            Label {
                objectName: "motorMultiRotorLink"
                visible: page.vtol
                text: "<a href=\"#\">" + qsTr("Click to refer to the relevant instructions for multi-rotor.") + "</a>"
                color: zvtPal.text
                onLinkActivated: Qt.openUrlExternally("https://ardupilot.org/copter/docs/connect-escs-and-motors.html")
            }

            Label {
                textFormat: Text.PlainText
                objectName: "motorFrameTitle"
                text: Names.className(airframe.frameClassName, page.chinese) + "-" + airframe.frameTypeName
                font.bold: true
                color: zvtPal.text
            }
            Image {
                objectName: "motorFramePicture"
                Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 12
                Layout.preferredHeight: Layout.preferredWidth
                fillMode: Image.PreserveAspectFit
                smooth: true
                // The pictures are SVG files of the resources.
                source: "qrc:" + MotorTest.framePicture(page.frameClass, page.frameType, airframe.frameTypeName,
                                                        page.frameEntry ? page.frameEntry.imageResource : "") + ".svg"
            }

            Label { text: qsTr("Motor info"); font.bold: true; color: zvtPal.text }
            ParamField { label: qsTr("Max PWM"); param: page.vtol ? "Q_M_PWM_MAX" : "MOT_PWM_MAX" }
            ParamField { label: qsTr("Min PWM"); param: page.vtol ? "Q_M_PWM_MIN" : "MOT_PWM_MIN" }
            ParamField { label: qsTr("Motor idle throttle"); param: page.vtol ? "Q_M_SPIN_ARM" : "MOT_SPIN_ARM" }
            ParamField { label: qsTr("Min throttle"); param: page.vtol ? "Q_M_SPIN_MIN" : "MOT_SPIN_MIN" }
            ParamField { label: qsTr("Max throttle"); param: page.vtol ? "Q_M_SPIN_MAX" : "MOT_SPIN_MAX" }

            Label {
                Layout.fillWidth: true
                Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 90
                text: qsTr("Motor testing involves certain risks. Please make sure you have removed all the propellers first and keep a safe distance. After removing it, turn on the following switch.")
                color: "red"
                wrapMode: Text.WordWrap
            }

            RowLayout {
                spacing: ScreenTools.defaultFontPixelWidth * 2
                Switch {
                    id: testSwitch
                    objectName: "motorTestSwitch"
                    checked: false
                    onToggled: if (!checked) page.emergencyStop()
                }
                Label { text: qsTr("Throttle:"); color: zvtPal.text }
                TextField {
                    id: throttleField
                    objectName: "motorThrottleField"
                    enabled: page.testEnabled
                    text: String(MotorTest.defaultThrottle)
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 8
                    onEditingFinished: text = MotorTest.checkedThrottle(text)
                }
                Label { text: "%"; color: zvtPal.text }
                Label { text: qsTr("Duration:"); color: zvtPal.text }
                TextField {
                    id: durationField
                    objectName: "motorDurationField"
                    enabled: page.testEnabled
                    text: String(MotorTest.defaultDuration)
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 8
                    onEditingFinished: text = MotorTest.checkedDuration(text)
                }
                Label { text: "s"; color: zvtPal.text }
            }

            Label {
                textFormat: Text.PlainText
                objectName: "motorTestState"
                text: page.testEnabled ? qsTr("Now, you can start the test.") : qsTr("Disabled")
                color: zvtPal.text
            }
            Label {
                visible: page.testEnabled
                Layout.fillWidth: true
                Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 90
                text: qsTr("Click the \"Test\" button to make the motor rotate. Check whether the position and rotation direction of the motor that starts to rotate are consistent with those shown in the above picture. If not, please correct the installation.")
                color: zvtPal.text
                wrapMode: Text.WordWrap
            }

            RowLayout {
                objectName: "motorColumns"
                spacing: ScreenTools.defaultFontPixelWidth * 2
                Repeater {
                    id: motorColumns
                    model: page.columns
                    ColumnLayout {
                        required property int index
                        objectName: "motorColumn_" + index
                        Label {
                            textFormat: Text.PlainText
                            objectName: "motorLetter"
                            Layout.alignment: Qt.AlignHCenter
                            text: page.letter(parent.index)
                            color: zvtPal.text
                        }
                        Button {
                            objectName: "motorTest_" + parent.index
                            text: qsTr("Test")
                            enabled: page.testEnabled && !page.sequenceRunning && page.busy[parent.index] !== true
                            onClicked: page.testMotor(parent.index)
                        }
                    }
                }
                ColumnLayout {
                    Label { Layout.alignment: Qt.AlignHCenter; text: qsTr("All"); color: zvtPal.text }
                    Button {
                        objectName: "motorTestSequence"
                        text: qsTr("Test in sequence")
                        enabled: page.testEnabled && !page.sequenceRunning && !page.anyBusy
                        onClicked: page.testInSequence()
                    }
                }
                Button {
                    id: stopButton
                    objectName: "motorEmergencyStop"
                    Layout.alignment: Qt.AlignBottom
                    text: qsTr("Emergency stop")
                    palette.buttonText: page.testEnabled ? "red" : zvtPal.buttonText
                    onClicked: page.emergencyStop()
                }
            }
        }
    }
}

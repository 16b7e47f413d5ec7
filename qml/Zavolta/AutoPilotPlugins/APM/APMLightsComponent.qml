import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

import "APMLightsComponent.js" as Lights

// The Sub lights page: the output channel of each light function and the number of brightness steps.
ColumnLayout {
    id: root
    objectName: "apmLightsSetup"
    property var vehicleComponent: null
    spacing: ScreenTools.defaultFontPixelHeight / 2

    FactPanelController { id: controller }

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }

    readonly property var pwmCountFact: fact("BRD_PWM_COUNT")
    readonly property var channels: Lights.outputChannels(pwmCountFact ? pwmCountFact.rawValue : 0)
    readonly property bool oldFirmware: controller.vehicle && controller.vehicle.versionCompare(3, 5, 2) < 0
    readonly property var stepFact: fact(oldFirmware ? "JS_LIGHTS_STEP" : "JS_LIGHTS_STEPS")
    property var functions: ({})

    function scanOutputs() {
        var current = {}
        for (var n = 5; n <= 16; n++) {
            var servo = fact("SERVO" + n + "_FUNCTION")
            current[n] = servo ? servo.rawValue : -1
        }
        functions = current
    }

    function channelIndex(channel) {
        for (var i = 0; i < channels.length; i++) {
            if (channels[i].value === channel) {
                return i
            }
        }
        return 0
    }

    function chooseOutput(lightFunction, channel) {
        var writes = Lights.assignments(functions, lightFunction, channel)
        for (var i = 0; i < writes.length; i++) {
            var servo = fact("SERVO" + writes[i].servo + "_FUNCTION")
            if (servo) {
                servo.rawValue = writes[i].value
            }
        }
    }

    Component.onCompleted: {
        scanOutputs()
        for (var n = 5; n <= 16; n++) {
            var servo = fact("SERVO" + n + "_FUNCTION")
            if (servo) {
                servo.rawValueChanged.connect(scanOutputs)
            }
        }
        if (oldFirmware && stepFact) {
            var steps = Lights.stepsFromStepValue(stepFact.rawValue)
            stepFact.rawValue = steps.value
            stepsCombo.currentIndex = steps.steps - 1
        }
    }

    Repeater {
        model: [[qsTr("Lights 1:"), 59], [qsTr("Lights 2:"), 60]]
        RowLayout {
            Label { textFormat: Text.PlainText; text: modelData[0] }
            ComboBox {
                objectName: "lightsOutput" + index
                textRole: "text"
                model: root.channels
                currentIndex: root.channelIndex(Lights.currentOutput(root.functions, modelData[1]))
                onActivated: (choice) => root.chooseOutput(modelData[1], root.channels[choice].value)
            }
        }
    }
    RowLayout {
        visible: root.stepFact !== null
        Label { text: qsTr("Brightness Steps:") }
        ComboBox {
            id: stepsCombo
            model: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]
            currentIndex: !root.oldFirmware && root.stepFact ? Math.max(0, root.stepFact.rawValue - 1) : 0
            onActivated: (choice) => {
                if (root.oldFirmware) {
                    root.stepFact.rawValue = Lights.stepValueFromSteps(choice + 1)
                } else {
                    root.stepFact.rawValue = choice + 1
                }
            }
        }
    }
}

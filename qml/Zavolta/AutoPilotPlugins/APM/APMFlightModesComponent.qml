import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"

// The ArduPilot flight modes page: a mode per switch position, the position the transmitter selects, simple
// modes and the switch options with the switches that are high.
Flickable {
    id: root
    objectName: "apmFlightModesSetup"
    property var vehicleComponent: null
    contentHeight: column.height
    clip: true

    APMFlightModesComponentController { id: controller }
    ZvtPalette { id: zvtPal }

    readonly property var pwmRanges: ["PWM 0 - 1230", "PWM 1231 - 1360", "PWM 1361 - 1490", "PWM 1491 - 1620",
                                      "PWM 1621 - 1749", "PWM 1750 +"]
    readonly property bool ch7Options: controller.parameterExists(-1, "CH7_OPT")
    readonly property int firstOptionChannel: ch7Options ? 7 : 6
    readonly property int lastOptionChannel: ch7Options ? 12 : 16

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name) : null
    }

    ColumnLayout {
        id: column
        width: root.width
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label { text: qsTr("Flight Mode Settings"); font.bold: true }
        RowLayout {
            visible: fact(controller.modeChannelParam) !== null
            Label { text: qsTr("Flight mode channel:") }
            FactEditor { fact: root.fact(controller.modeChannelParam) }
        }
        Repeater {
            model: 6
            RowLayout {
                objectName: "flightModeRow" + (index + 1)
                readonly property bool active: controller.activeFlightMode === index + 1
                Rectangle {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth
                    Layout.fillHeight: true
                    color: active ? zvtPal.colorGreen : "transparent"
                }
                ColumnLayout {
                    Label { textFormat: Text.PlainText; text: qsTr("Flight Mode %1").arg(index + 1); font.bold: active }
                    Label { textFormat: Text.PlainText; text: root.pwmRanges[index]; font.pointSize: ScreenTools.smallFontPointSize }
                }
                FactEditor { id: modeEditor; fact: root.fact(controller.modeParamPrefix + (index + 1)) }
                // A mode number the parameter's description does not name: the firmware's name for it.
                Label {
                    objectName: "flightModeName" + (index + 1)
                    visible: modeEditor.fact !== null && modeEditor.fact.enumStrings.length === 0 && text !== ""
                    text: modeEditor.fact ? controller.flightModeName(Math.round(Number(modeEditor.fact.rawValue))) : ""
                    textFormat: Text.PlainText
                }
                CheckBox {
                    visible: controller.simpleModesSupported && controller.simpleMode === APMFlightModesComponentController.SimpleModeCustom
                    text: qsTr("Simple")
                    checked: controller.simpleModeEnabled[index] === true
                    onClicked: controller.setSimpleMode(index, checked)
                }
                CheckBox {
                    visible: controller.simpleModesSupported && controller.simpleMode === APMFlightModesComponentController.SimpleModeCustom
                    text: qsTr("Super-Simple")
                    checked: controller.superSimpleModeEnabled[index] === true
                    onClicked: controller.setSuperSimpleMode(index, checked)
                }
            }
        }
        RowLayout {
            visible: controller.simpleModesSupported
            Label { text: qsTr("Simple Mode") }
            ComboBox {
                objectName: "simpleModeCombo"
                model: controller.simpleModeNames
                currentIndex: controller.simpleMode
                onActivated: (index) => controller.simpleMode = index
            }
        }

        Label { text: qsTr("Switch Options"); font.bold: true }
        Repeater {
            model: root.lastOptionChannel - root.firstOptionChannel + 1
            RowLayout {
                readonly property int channel: root.firstOptionChannel + index
                readonly property var optionFact: root.fact("r.RC" + channel + "_OPTION")
                visible: optionFact !== null
                Label {
                    textFormat: Text.PlainText
                    text: qsTr("Channel option %1:").arg(channel)
                    color: controller.channelOptionEnabled[channel - 6] === true ? zvtPal.colorGreen : zvtPal.text
                }
                FactEditor { fact: optionFact }
            }
        }
    }
}

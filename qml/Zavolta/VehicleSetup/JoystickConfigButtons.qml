import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The joystick's button assignment: an action and a repeat switch per button, the row lit while its button is down.
ScrollView {
    id: root
    objectName: "joystickButtons"

    property var joystick: null
    /// The page's controller, for the vehicle's parameters.
    property var controller: null
    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    /// The vehicle's firmware runs button functions of its own on the button bits of manual control.
    readonly property bool firmwareButtons: vehicle !== null && vehicle.supportsJSButton
    /// The station actions offered beside the firmware's functions.
    readonly property var stationTitles: joystick ? joystick.assignableActionTitles.filter(function (title) {
        return ["Camera", "Stream", "Zoom", "Gimbal", "No Action"].some(function (part) { return title.indexOf(part) !== -1 })
    }) : []
    /// The buttons down, by index.
    property var pressed: []
    readonly property int maxButtons: 64
    readonly property int buttonCount: joystick ? Math.min(joystick.totalButtonCount, maxButtons) : 0

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    onJoystickChanged: pressed = []

    Connections {
        target: root.joystick
        function onRawButtonPressedChanged(index, down) {
            var next = root.pressed.slice()
            next[index] = down !== 0
            root.pressed = next
        }
    }

    ColumnLayout {
        spacing: ScreenTools.defaultFontPixelHeight / 4

        Label {
            text: qsTr(" Multiple buttons that have the same action must be pressed simultaneously to invoke the action.")
            color: zvtPal.text
        }

        Repeater {
            model: root.firmwareButtons ? 0 : root.buttonCount
            delegate: Rectangle {
                id: row
                required property int index
                objectName: "joystickButtonRow" + index
                readonly property bool down: root.pressed[index] === true
                // Asked again when the action list is rebuilt.
                readonly property var entry: root.joystick && combo.currentIndex >= 0
                                             && root.joystick.assignableActionTitles.length > combo.currentIndex
                                             ? root.joystick.assignableActions.get(combo.currentIndex) : null
                implicitWidth: rowLayout.implicitWidth + ScreenTools.defaultFontPixelWidth
                implicitHeight: rowLayout.implicitHeight + 4
                radius: 2
                color: down ? zvtPal.buttonHighlight : "transparent"

                RowLayout {
                    id: rowLayout
                    anchors.verticalCenter: parent.verticalCenter
                    x: ScreenTools.defaultFontPixelWidth / 2
                    spacing: ScreenTools.defaultFontPixelWidth

                    Label {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 4
                        horizontalAlignment: Text.AlignRight
                        text: row.index
                        color: row.down ? zvtPal.buttonHighlightText : zvtPal.text
                    }
                    ComboBox {
                        id: combo
                        objectName: "joystickButtonAction" + row.index
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                        model: root.joystick ? root.joystick.assignableActionTitles : []
                        currentIndex: root.joystick ? model.indexOf(root.joystick.buttonActions[row.index]) : -1
                        onActivated: function (index) {
                            root.joystick.setButtonAction(row.index, textAt(index))
                            repeat.checked = root.joystick.getButtonRepeat(row.index)
                        }
                    }
                    CheckBox {
                        id: repeat
                        objectName: "joystickButtonRepeat" + row.index
                        text: qsTr("Repeat")
                        enabled: row.entry !== null && row.entry.canRepeat && root.joystick.calibrated
                        checked: root.joystick ? root.joystick.getButtonRepeat(row.index) : false
                        onClicked: root.joystick.setButtonRepeat(row.index, checked)
                    }
                }
            }
        }

        Repeater {
            model: root.firmwareButtons && root.controller ? root.buttonCount : 0
            delegate: RowLayout {
                id: firmwareRow
                required property int index
                objectName: "joystickFirmwareButtonRow" + index
                readonly property string functionName: "BTN" + index + "_FUNCTION"
                readonly property var functionFact: root.controller.parameterExists(-1, functionName)
                                                    ? root.controller.getParameterFact(-1, functionName) : null
                readonly property var firmwareTitles: functionFact ? functionFact.enumStrings : []
                visible: functionFact !== null
                spacing: ScreenTools.defaultFontPixelWidth

                function setParameter(name, value) {
                    if (root.controller.parameterExists(-1, name)) {
                        root.controller.getParameterFact(-1, name).rawValue = value
                    }
                }
                // The firmware's function when it has one, else the station's action.
                function selection() {
                    if (functionFact && functionFact.rawValue > 0) {
                        var at = functionFact.enumValues.indexOf(functionFact.rawValue)
                        return at >= 0 ? root.stationTitles.length + at : -1
                    }
                    return root.stationTitles.indexOf(root.joystick.buttonActions[index])
                }

                Component.onCompleted: {
                    if (functionFact && functionFact.rawValue > 0 && root.joystick.getButtonAction(index) !== root.joystick.disabledActionName) {
                        root.joystick.setButtonAction(index, root.joystick.disabledActionName)
                    }
                }

                Label {
                    textFormat: Text.PlainText
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 4
                    horizontalAlignment: Text.AlignRight
                    text: firmwareRow.index
                    color: root.pressed[firmwareRow.index] === true ? zvtPal.buttonHighlight : zvtPal.text
                }
                ComboBox {
                    objectName: "joystickFirmwareButton" + firmwareRow.index
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                    model: root.stationTitles.concat(firmwareRow.firmwareTitles)
                    currentIndex: firmwareRow.functionFact ? firmwareRow.selection() : -1
                    onActivated: function (choice) {
                        if (choice >= root.stationTitles.length) {
                            firmwareRow.functionFact.rawValue = firmwareRow.functionFact.enumValues[choice - root.stationTitles.length]
                            root.joystick.setButtonAction(firmwareRow.index, root.joystick.disabledActionName)
                        } else {
                            root.joystick.setButtonAction(firmwareRow.index, root.stationTitles[choice])
                            firmwareRow.setParameter("BTN" + firmwareRow.index + "_FUNCTION", 0)
                            firmwareRow.setParameter("BTN" + firmwareRow.index + "_SFUNCTION", 0)
                        }
                        currentIndex = Qt.binding(function () { return firmwareRow.selection() })
                    }
                }
            }
        }
    }
}

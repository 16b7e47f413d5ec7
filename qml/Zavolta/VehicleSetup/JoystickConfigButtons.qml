import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The joystick's button assignment: an action and a repeat switch per button, the row lit while its button is down.
ScrollView {
    id: root
    objectName: "joystickButtons"

    property var joystick: null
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
            model: root.buttonCount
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
    }
}

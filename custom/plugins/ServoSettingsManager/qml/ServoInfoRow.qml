import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "qrc:/qml/Zavolta/Controls"

// One servo output of the Servo page: its function, the pulse width it sends now, its limits and trim, its
// reversal and whether it is a GPIO. A click on the row highlights it.
Rectangle {
    id: row
    objectName: "servoRow_" + (servo ? servo.index : 0)

    property var servo: null
    property bool highlighted: false
    /// Column widths, in average character widths.
    property var columnWidths: [8, 17, 17, 11.5, 11.5, 11.5, 9, 9]
    signal activated()

    function columnWidth(column) {
        return ScreenTools.defaultFontPixelWidth * columnWidths[column]
    }
    function enumIndex(fact) {
        if (!fact) {
            return -1
        }
        var values = fact.enumValues
        for (var i = 0; i < values.length; i++) {
            if (values[i] == fact.rawValue) {
                return i
            }
        }
        return -1
    }

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight + ScreenTools.defaultFontPixelHeight / 4
    color: highlighted ? zvtPal.buttonHighlight : "transparent"

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    // Under the controls: a click anywhere on the row highlights it.
    MouseArea {
        anchors.fill: parent
        onClicked: row.activated()
    }

    component ParamField: TextField {
        property var fact: null
        Layout.preferredWidth: row.columnWidth(3)
        enabled: fact !== null
        text: fact ? fact.valueString : ""
        onActiveFocusChanged: if (activeFocus) row.activated()
        onEditingFinished: {
            if (fact && fact.validate(text, false) === "") {
                fact.value = text
            } else if (fact) {
                text = fact.valueString
            }
        }
    }

    RowLayout {
        id: layout
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Label {
            textFormat: Text.PlainText
            objectName: "servoName"
            Layout.preferredWidth: row.columnWidth(0)
            text: qsTr("Servo") + (row.servo ? row.servo.index : "")
            color: zvtPal.text
        }
        PlainComboBox {
            objectName: "servoFunction"
            Layout.preferredWidth: row.columnWidth(1)
            enabled: row.servo !== null && row.servo.func !== null
            model: enabled ? row.servo.func.enumStrings : []
            currentIndex: enabled ? row.enumIndex(row.servo.func) : -1
            onActivated: function (index) {
                row.activated()
                row.servo.func.rawValue = row.servo.func.enumValues[index]
            }
        }
        RowLayout {
            Layout.preferredWidth: row.columnWidth(2)
            Slider {
                objectName: "servoValueSlider"
                Layout.fillWidth: true
                enabled: false
                from: 800
                to: 2200
                value: row.servo ? row.servo.currentValue : 0
            }
            Label {
                textFormat: Text.PlainText
                objectName: "servoValue"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 5
                text: row.servo ? row.servo.currentValue : ""
                color: zvtPal.text
            }
        }
        ParamField { objectName: "servoMin"; fact: row.servo ? row.servo.min : null }
        ParamField { objectName: "servoTrim"; fact: row.servo ? row.servo.trim : null }
        ParamField { objectName: "servoMax"; fact: row.servo ? row.servo.max : null }
        Item {
            Layout.preferredWidth: row.columnWidth(6)
            implicitHeight: reversedBox.implicitHeight
            CheckBox {
                id: reversedBox
                objectName: "servoReversed"
                enabled: row.servo !== null && row.servo.reversed !== null
                checked: enabled && Number(row.servo.reversed.rawValue) !== 0
                onClicked: {
                    row.activated()
                    row.servo.reversed.rawValue = checked ? 1 : 0
                }
            }
        }
        Item {
            Layout.preferredWidth: row.columnWidth(7)
            implicitHeight: gpioBox.implicitHeight
            CheckBox {
                id: gpioBox
                objectName: "servoGpio"
                enabled: row.servo !== null
                checked: row.servo !== null && row.servo.gpioMask
                onClicked: {
                    row.activated()
                    row.servo.gpioMask = checked
                }
            }
        }
    }
}

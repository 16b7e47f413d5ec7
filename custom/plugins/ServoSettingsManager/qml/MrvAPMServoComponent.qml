import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The ArduPilot "Servo" page: the sixteen servo outputs with their functions, live pulse widths, limits, trim,
// reversal and GPIO use. Every control writes its parameter when changed.
Item {
    id: page
    objectName: "servoSetupPage"
    property var vehicleComponent: null

    /// The highlighted row's output number, 0 for none.
    property int highlightedIndex: 0
    readonly property var columnWidths: [8, 17, 17, 11.5, 11.5, 11.5, 9, 9]

    MrvAPMServoComponentController { id: controller }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Flickable {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        contentWidth: column.implicitWidth
        contentHeight: column.implicitHeight
        clip: true

        ColumnLayout {
            id: column
            spacing: ScreenTools.defaultFontPixelHeight / 4

            RowLayout {
                objectName: "servoHeader"
                spacing: 0
                Repeater {
                    model: [qsTr("Servo"), qsTr("Function"), qsTr("Value"), qsTr("Min"), qsTr("Trim"), qsTr("Max"),
                            qsTr("Revered"), qsTr("GPIOMask")]
                    Label {
                        textFormat: Text.PlainText
                        required property string modelData
                        required property int index
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * page.columnWidths[index]
                        text: modelData
                        font.bold: true
                        color: zvtPal.text
                    }
                }
            }

            Repeater {
                model: controller.servoModel
                ServoInfoRow {
                    required property var object
                    servo: object
                    columnWidths: page.columnWidths
                    highlighted: page.highlightedIndex === object.index
                    onActivated: page.highlightedIndex = object.index
                }
            }
        }
    }
}

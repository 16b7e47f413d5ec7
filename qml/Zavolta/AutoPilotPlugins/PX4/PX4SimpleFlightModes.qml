import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"

// The mode channel, the six flight modes with the one the switch selects highlighted, and the switches with
// their thresholds, each highlighted while its channel is past the threshold.
Item {
    id: root
    objectName: "simpleFlightModes"

    PX4SimpleFlightModesController { id: controller }

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name) : null
    }

    function switchActive(switchName, thresholdName) {
        var switchFact = fact(switchName)
        if (!switchFact) {
            return false
        }
        var channel = switchFact.rawValue - 1
        if (channel < 0 || channel >= controller.rcChannelValues.length) {
            return false
        }
        var thresholdFact = thresholdName === "" ? null : fact(thresholdName)
        var t = thresholdFact ? thresholdFact.rawValue : 0.5
        var tPwm = 1000 + 1000 * t
        var pwm = controller.rcChannelValues[channel]
        return t >= 0 ? pwm > tPwm : pwm <= tPwm
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth * 4

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Label { text: qsTr("Flight Mode Settings"); font.bold: true }
                RowLayout {
                    Label { text: qsTr("Mode Channel"); Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16 }
                    FactEditor { fact: root.fact("RC_MAP_FLTMODE") }
                }
                Repeater {
                    model: 6
                    Rectangle {
                        objectName: "flightModeRow" + (index + 1)
                        readonly property bool active: controller.activeFlightMode - 1 === index
                        Layout.preferredWidth: modeRow.implicitWidth + ScreenTools.defaultFontPixelWidth
                        Layout.preferredHeight: modeRow.implicitHeight + 4
                        color: active ? "#403a7bd5" : "transparent"
                        RowLayout {
                            id: modeRow
                            anchors.verticalCenter: parent.verticalCenter
                            Label { textFormat: Text.PlainText; text: qsTr("Flight Mode %1").arg(index + 1); Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16 }
                            FactEditor { fact: root.fact("COM_FLTMODE" + (index + 1)) }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Label { text: qsTr("Switch Settings"); font.bold: true }
                Repeater {
                    model: {
                        var rows = [["RC_MAP_ARM_SW", "RC_ARMSWITCH_TH"], ["RC_MAP_GEAR_SW", "RC_GEAR_TH"],
                                    ["RC_MAP_KILL_SW", "RC_KILLSWITCH_TH"], ["RC_MAP_LOITER_SW", "RC_LOITER_TH"],
                                    ["RC_MAP_OFFB_SW", "RC_OFFB_TH"], ["RC_MAP_RETURN_SW", "RC_RETURN_TH"]]
                        if (controller.vehicle && controller.vehicle.vtol) {
                            rows.push(["RC_MAP_TRANS_SW", "RC_TRANS_TH"])
                        }
                        if (controller.vehicle && controller.vehicle.fixedWing) {
                            rows.push(["RC_MAP_FLAPS", ""])
                        }
                        return rows
                    }
                    Rectangle {
                        readonly property var switchFact: root.fact(modelData[0])
                        visible: switchFact !== null
                        Layout.preferredWidth: switchRow.implicitWidth + ScreenTools.defaultFontPixelWidth
                        Layout.preferredHeight: switchRow.implicitHeight + 4
                        color: root.switchActive(modelData[0], modelData[1]) ? "#403a7bd5" : "transparent"
                        RowLayout {
                            id: switchRow
                            anchors.verticalCenter: parent.verticalCenter
                            Label {
                                textFormat: Text.PlainText
                                text: parent.parent.switchFact ? (parent.parent.switchFact.shortDescription || modelData[0]) : ""
                                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                            }
                            FactEditor { fact: parent.parent.switchFact }
                            FactEditor { visible: modelData[1] !== ""; fact: modelData[1] !== "" ? root.fact(modelData[1]) : null }
                        }
                    }
                }
            }
        }
    }
}

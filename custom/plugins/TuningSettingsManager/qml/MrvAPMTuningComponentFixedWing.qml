import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/FactControls"

// The "FW Tuning" page of planes and VTOL aircraft: the basic flight parameters and the fixed-wing controller
// gains, each written when its editing finishes.
Item {
    id: page
    objectName: "tuningFixedWingPage"
    property var vehicleComponent: null

    MrvAPMTuningComponentController { id: controller }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }

    readonly property var sections: [
        { title: qsTr("Basic Parameters"), boxes: [
            { title: qsTr("Speed"), rows: [[qsTr("Max airspeed"), "AIRSPEED_MAX"], [qsTr("Min airspeed"), "AIRSPEED_MIN"],
                                           [qsTr("Cruise airspeed"), "AIRSPEED_CRUISE"], [qsTr("Airspeed ratio"), "ARSPD_RATIO"]] },
            { title: qsTr("Throttle"), rows: [[qsTr("Max Throttle"), "THR_MAX"], [qsTr("Min Throttle"), "THR_MIN"],
                                              [qsTr("Cruise Throttle"), "TRIM_THROTTLE"], [qsTr("Throttle slew rate"), "THR_SLEWRATE"]] },
            { title: qsTr("Attitude"), rows: [[qsTr("Max Pitch Angle"), "PTCH_LIM_MAX_DEG"], [qsTr("Min Pitch Angle"), "PTCH_LIM_MIN_DEG"],
                                              [qsTr("Max Roll Angle"), "ROLL_LIMIT_DEG"], [qsTr("WP Loiter Radius"), "WP_LOITER_RAD"]] },
            { title: qsTr("Climbing and descending speed"), rows: [[qsTr("Max Climb Rate"), "TECS_CLMB_MAX"],
                                                                   [qsTr("Max Descent Rate"), "TECS_SINK_MAX"],
                                                                   [qsTr("Min Sink Rate"), "TECS_SINK_MIN"]] }] },
        { title: qsTr("Tuning Parameters"), boxes: [
            { title: qsTr("Roll Axis Rate Controller"), rows: [[qsTr("Response Speed - P"), "RLL_RATE_P"],
                                                               [qsTr("Cumulative Error - I"), "RLL_RATE_I"],
                                                               [qsTr("Oscillation Damping D"), "RLL_RATE_D"],
                                                               [qsTr("I - Max"), "RLL_RATE_IMAX"]] },
            { title: qsTr("Pitch Axis Rate Controller"), rows: [[qsTr("Response Speed - P"), "PTCH_RATE_P"],
                                                                [qsTr("Cumulative Error - I"), "PTCH_RATE_I"],
                                                                [qsTr("Oscillation Damping D"), "PTCH_RATE_D"],
                                                                [qsTr("I - Max"), "PTCH_RATE_IMAX"]] },
            { title: qsTr("Yaw Angle to Servo Controller"), rows: [[qsTr("Cumulative Error - I"), "YAW2SRV_INT"],
                                                                   [qsTr("Oscillation Damping D"), "YAW2SRV_DAMP"],
                                                                   [qsTr("I - Max"), "YAW2SRV_IMAX"],
                                                                   [qsTr("Rudder Diff Thrust Gain"), "RUDD_DT_GAIN"],
                                                                   [qsTr("Roll Coupling Gain"), "YAW2SRV_RLL"]] }] },
        { title: qsTr("Others"), boxes: [
            { title: "", rows: [[qsTr("Mixing Gain"), "MIXING_GAIN"], [qsTr("Rudd to AIL Mix Gain"), "KFF_RDDRMIX"],
                                [qsTr("THR to PIT Mix Gain"), "KFF_THR2PTCH"], [qsTr("TECS Time Constance"), "TECS_TIME_CONST"],
                                [qsTr("TECS PIT Ang Damping"), "TECS_PTCH_DAMP"], [qsTr("L1 Control Period"), "NAVL1_PERIOD"],
                                [qsTr("L1 Control Damping"), "NAVL1_DAMPING"]] }] }
    ]

    ScrollView {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        contentWidth: availableWidth
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        bottomPadding: ScreenTools.defaultFontPixelHeight * 6

        ColumnLayout {
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight / 2
            Repeater {
                model: page.sections
                ColumnLayout {
                    Layout.fillWidth: true
                    readonly property var section: modelData
                    Label { textFormat: Text.PlainText; text: section.title; font.bold: true; color: zvtPal.text }
                    Flow {
                        Layout.fillWidth: true
                        spacing: ScreenTools.defaultFontPixelWidth
                        Repeater {
                            model: section.boxes
                            GroupBox {
                                title: modelData.title
                                width: Math.min(Math.max(implicitWidth, ScreenTools.defaultFontPixelWidth * 32),
                                                ScreenTools.defaultFontPixelWidth * 40)
                                GridLayout {
                                    columns: 2
                                    Repeater {
                                        model: modelData.rows
                                        Label {
                                            textFormat: Text.PlainText
                                            Layout.row: index
                                            Layout.column: 0
                                            text: modelData[0]
                                            color: zvtPal.text
                                        }
                                    }
                                    Repeater {
                                        model: modelData.rows
                                        FactEditor {
                                            Layout.row: index
                                            Layout.column: 1
                                            fact: page.fact(modelData[1])
                                            enabled: fact !== null
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Zavolta.Vehicle 1.0
import Morvane.Plugins.QmlModes 1.0

// The "Rate" panel of the "Start tune" step: the chosen axis's response plot and its gains as slider rows.
// While the panel exists the vehicle streams its rates for the plot. "Write" writes the axis's values, asking
// first for values outside a row's range.
GroupBox {
    id: root
    objectName: "pidTuning"
    title: qsTr("Rate")

    property var controller: null
    property var vehicle: null
    property bool vtolPage: false
    /// The page's helpers: the firmware's name for an old multicopter name, a parameter's fact, a result text.
    property var nameFor: function (oldName) { return oldName }
    property var factFor: function (name) { return null }
    property var showResult: function (text) {}

    property int axisIndex: 0
    /// The values of the axis when it was selected.
    property var rememberedValues: ({})
    /// The firmware uses the new parameter names (the acceleration limits then step by 1).
    property bool newNames: false
    readonly property real accelStep: newNames ? 1 : 100
    readonly property string writeTag: "pidTuning"

    function row(title, oldName, min, max, step, choices) {
        return { title: title, param: nameFor(oldName), min: min, max: max, step: step, choices: choices }
    }

    readonly property var axes: [
        {
            name: qsTr("Roll"), plot: "roll",
            rows: [
                row(qsTr("Roll axis angle controller P gain"), "ATC_ANG_RLL_P", 3, 12, 0.2),
                row(qsTr("Acceleration Max for Roll"), "ATC_ACCEL_R_MAX", 0, 180000, accelStep),
                row(qsTr("Roll axis rate controller P gain"), "ATC_RAT_RLL_P", 0.001, 0.5, 0.025),
                row(qsTr("Roll axis rate controller I gain"), "ATC_RAT_RLL_I", 0.01, 2, 0.025),
                row(qsTr("Roll axis rate controller D gain"), "ATC_RAT_RLL_D", 0, 0.05, 0.0002)
            ]
        },
        {
            name: qsTr("Pitch"), plot: "pitch",
            rows: [
                row(qsTr("Pitch axis angle controller P gain"), "ATC_ANG_PIT_P", 3, 12, 0.2),
                row(qsTr("Acceleration Max for Pitch"), "ATC_ACCEL_P_MAX", 0, 180000, accelStep),
                row(qsTr("Pitch axis rate controller P gain"), "ATC_RAT_PIT_P", 0.001, 0.5, 0.025),
                row(qsTr("Pitch axis rate controller I gain"), "ATC_RAT_PIT_I", 0.01, 2, 0.025),
                row(qsTr("Pitch axis rate controller D gain"), "ATC_RAT_PIT_D", 0, 0.05, 0.0002)
            ]
        },
        {
            name: qsTr("Yaw"), plot: "yaw",
            rows: [
                row(qsTr("Yaw axis angle controller P gain"), "ATC_ANG_YAW_P", 3, 12, 0.2),
                row(qsTr("Acceleration Max for Yaw"), "ATC_ACCEL_Y_MAX", 0, 72000, accelStep),
                row(qsTr("Yaw axis rate controller P gain"), "ATC_RAT_YAW_P", 0.1, 2.5, 0.025),
                row(qsTr("Yaw axis rate controller I gain"), "ATC_RAT_YAW_I", 0.01, 1, 0.025),
                row(qsTr("Yaw axis rate controller D gain"), "ATC_RAT_YAW_D", vtolPage ? 0.01 : 0, vtolPage ? 1 : 0.05, 0.0002)
            ]
        },
        {
            name: qsTr("Throttle"), plot: "",
            rows: [
                row(qsTr("Acceleration (vertical) controller P gain"), "PSC_ACCZ_P", 0.2, 1.5, 0.05),
                row(qsTr("Acceleration (vertical) controller I gain"), "PSC_ACCZ_I", 0, 3, 0.05),
                row(qsTr("Acceleration (vertical) controller D gain"), "PSC_ACCZ_D", 0, 0.4, 0.05),
                row(qsTr("Accel (vertical) controller I gain Max"), "PSC_ACCZ_IMAX", 0, 1000, 10),
                row(qsTr("Velocity (vertical) controller P gain"), "PSC_VELZ_P", 1, 8, 0.1),
                row(qsTr("Position (vertical) controller P gain"), "PSC_POSZ_P", 1, 3, 0.1)
            ]
        },
        {
            name: qsTr("Hover"), plot: "",
            rows: [
                row(qsTr("Hover Value Learning"), "MOT_HOVER_LEARN", 0, 2, 1,
                    [{ text: qsTr("Disabled"), value: 0 }, { text: qsTr("Learn"), value: 1 },
                     { text: qsTr("Learn and Save"), value: 2 }]),
                row(qsTr("Position (horizontal) controller P gain"), "PSC_POSXY_P", 0.5, 2, 0.05),
                row(qsTr("Attitude control input time constant"), "ATC_INPUT_TC", 0, 1, 0.01),
                row(qsTr("Velocity (horizontal) P gain"), "PSC_VELXY_P", 0.1, 6, 0.1),
                row(qsTr("Velocity (horizontal) I gain"), "PSC_VELXY_I", 0.02, 1, 0.01),
                row(qsTr("Velocity (horizontal) D gain"), "PSC_VELXY_D", 0, 1, 0.01),
                row(qsTr("Velocity (horizontal) I Max"), "PSC_VELXY_IMAX", 0, 4500, 10)
            ]
        }
    ]
    readonly property var currentAxis: axes[axisIndex]

    function selectAxis(index) {
        axisIndex = index
        sliders.resetAll()
        rememberedValues = sliders.currentValues()
    }

    /// One line per row outside its range.
    function outOfRangeLines() {
        var lines = []
        var present = sliders.presentRows()
        for (var i = 0; i < present.length; i++) {
            var item = present[i]
            if (item.value < item.rangeMin) {
                lines.push(qsTr("Parameter:") + "\"" + item.title + "\"" + qsTr(" value is less than the minimum limit ")
                           + item.rangeMin + ".")
            } else if (item.value > item.rangeMax) {
                lines.push(qsTr("Parameter:") + "\"" + item.title + "\"" + qsTr(" value exceeds the maximum limit ")
                           + item.rangeMax + ".")
            }
        }
        return lines
    }

    function write() {
        var lines = outOfRangeLines()
        if (lines.length > 0) {
            outOfRangeText.text = lines.join("\n") + "\n" + qsTr("Are you sure you want to write it?")
            outOfRangeDialog.standardButtons = Dialog.Cancel | (lines.length > 1 ? Dialog.SaveAll : Dialog.Save)
            outOfRangeDialog.open()
            return
        }
        writeAnyway()
    }

    function writeAnyway() {
        if (!controller || !controller.linkUp()) {
            showResult(qsTr("Write failure,communication lost"))
            return
        }
        var names = []
        var values = []
        var present = sliders.presentRows()
        for (var i = 0; i < present.length; i++) {
            names.push(present[i].param)
            values.push(present[i].value)
        }
        if (!controller.writeParameters(writeTag, names, values)) {
            showResult(qsTr("Write failure,communication lost"))
        }
    }

    Component.onCompleted: {
        if (vehicle) {
            vehicle.setPIDTuningTelemetryMode(Vehicle.ModeRateAndAttitude)
        }
        rememberedValues = sliders.currentValues()
    }
    Component.onDestruction: {
        if (vehicle) {
            vehicle.setPIDTuningTelemetryMode(Vehicle.ModeDisabled)
        }
    }

    ZvtPalette { id: zvtPal }

    Connections {
        target: root.controller
        function onWriteFinished(tag, success) {
            if (tag === root.writeTag) {
                root.showResult(success ? qsTr("Write successfully") : qsTr("Write failure,communication lost"))
            }
        }
    }

    Dialog {
        id: outOfRangeDialog
        objectName: "outOfRangeDialog"
        title: qsTr("Out of range")
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: ScreenTools.defaultFontPixelWidth * 80
        Label {
            id: outOfRangeText
            objectName: "outOfRangeText"
            width: parent.width
            wrapMode: Text.WordWrap
            color: zvtPal.text
        }
        onAccepted: root.writeAnyway()
    }

    RowLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelWidth

        MrvChartView {
            Layout.fillWidth: true
            Layout.minimumWidth: ScreenTools.defaultFontPixelWidth * 40
            visible: root.currentAxis.plot !== ""
            responseFact: !root.vehicle || root.currentAxis.plot === "" ? null
                          : root.vehicle[root.currentAxis.plot + "Rate"]
            setpointFact: !root.vehicle || root.currentAxis.plot === "" ? null
                          : root.vehicle.setpoint[root.currentAxis.plot + "Rate"]
        }

        ColumnLayout {
            RowLayout {
                Label { text: qsTr("Select Tuning:"); color: zvtPal.text }
                Repeater {
                    model: root.axes
                    RadioButton {
                        objectName: "pidAxis_" + index
                        text: modelData.name
                        checked: index === root.axisIndex
                        onClicked: root.selectAxis(index)
                    }
                }
            }
            MrvFactSliderPanel {
                id: sliders
                rows: root.currentAxis.rows
                factFor: root.factFor
            }
            RowLayout {
                Button {
                    objectName: "pidRestore"
                    text: qsTr("Restore")
                    icon.source: "qrc:/Plugins/TuningSettingsManager/img/image_refresh.svg"
                    onClicked: sliders.restoreValues(root.rememberedValues)
                }
                Button {
                    objectName: "pidWrite"
                    text: qsTr("Write")
                    onClicked: root.write()
                }
            }
        }
    }
}

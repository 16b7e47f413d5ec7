import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtCharts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The live plot of one tuning axis: the vehicle's response and its set point every 10 ms over the last 8 s.
// The value range grows to fit and zooms in or out by a factor 1.2.
ColumnLayout {
    id: root
    objectName: "tuningChart"

    /// The plotted facts; none draws nothing (the axis has no plot).
    property var responseFact: null
    property var setpointFact: null
    property string unit: qsTr("deg/s")
    property bool running: true

    readonly property int sampleIntervalMs: 10
    readonly property real windowSeconds: 8
    readonly property real zoomFactor: 1.2
    property real valueRange: 10
    property real _elapsed: 0

    function clear() {
        response.clear()
        setpoint.clear()
        _elapsed = 0
        timeAxis.min = -windowSeconds
        timeAxis.max = 0
    }

    function _sample() {
        if (!responseFact && !setpointFact) {
            return
        }
        _elapsed += sampleIntervalMs / 1000
        var r = responseFact ? Number(responseFact.rawValue) : 0
        var s = setpointFact ? Number(setpointFact.rawValue) : 0
        response.append(_elapsed, isNaN(r) ? 0 : r)
        setpoint.append(_elapsed, isNaN(s) ? 0 : s)
        while (response.count > 0 && response.at(0).x < _elapsed - windowSeconds) {
            response.remove(0)
            setpoint.remove(0)
        }
        var peak = Math.max(Math.abs(r), Math.abs(s))
        if (peak > valueRange) {
            valueRange = peak
        }
        timeAxis.min = _elapsed - windowSeconds
        timeAxis.max = _elapsed
    }

    onResponseFactChanged: clear()

    ZvtPalette { id: zvtPal }

    Timer {
        interval: root.sampleIntervalMs
        repeat: true
        running: root.running && root.visible && (root.responseFact !== null || root.setpointFact !== null)
        onTriggered: root._sample()
    }

    RowLayout {
        Label { textFormat: Text.PlainText; text: root.unit; color: zvtPal.text }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "chartZoomIn"
            text: "+"
            onClicked: root.valueRange = root.valueRange / root.zoomFactor
        }
        Button {
            objectName: "chartZoomOut"
            text: "-"
            onClicked: root.valueRange = root.valueRange * root.zoomFactor
        }
    }

    ChartView {
        Layout.fillWidth: true
        Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 16
        antialiasing: true
        legend.visible: true
        backgroundColor: zvtPal.window
        legend.labelColor: zvtPal.text

        ValueAxis {
            id: timeAxis
            min: -root.windowSeconds
            max: 0
            labelsColor: zvtPal.text
        }
        ValueAxis {
            id: valueAxis
            min: -root.valueRange
            max: root.valueRange
            labelsColor: zvtPal.text
        }
        LineSeries {
            id: response
            name: qsTr("Response")
            axisX: timeAxis
            axisY: valueAxis
            useOpenGL: false
        }
        LineSeries {
            id: setpoint
            name: qsTr("Setpoint")
            axisX: timeAxis
            axisY: valueAxis
            useOpenGL: false
        }
    }
}

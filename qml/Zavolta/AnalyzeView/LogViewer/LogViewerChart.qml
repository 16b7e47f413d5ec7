import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtCharts

import Zavolta.Palette 1.0

// The chart of the selected fields over a window of the log's time, thinned to the plot's width, with a band per
// flight-mode segment, a line per event and a cursor that reads the values, the mode and the events under it.
// The x axis shows the elapsed time since the log's first record, or local time when localTime is set.
Item {
    id: root

    property var parser: null
    property var controller: null
    property var fields: []
    /// Local time on the x axis (the log has a start time and the setting asks for it).
    property bool localTime: false
    /// Log time of the cursor, NaN when the pointer is not over the plot.
    property real cursorTime: NaN
    property var colorOf: function(index) { return "#1E88E5" }

    // The window on the log's time, in seconds on the log's clock.
    property real viewMin: 0
    property real viewMax: 0
    readonly property real logMin: parser && parser.parseComplete ? parser.minTimestamp : 0
    readonly property real logMax: parser && parser.parseComplete ? parser.maxTimestamp : 0
    readonly property alias chart: chart
    readonly property alias seriesCount: chart.count
    readonly property alias elapsedAxis: axisElapsed
    readonly property alias localAxis: axisLocal
    /// Points drawn by the last plot.
    property int plottedPoints: 0

    ZvtPalette { id: zvtPal }

    function resetZoom() {
        viewMin = logMin
        viewMax = logMax
    }

    /// The axis value of a log time: seconds since the first record, or milliseconds of the local time.
    function axisValue(t) {
        return localTime ? parser.startTime.getTime() + t * 1000 : t - logMin
    }

    function xOf(t) {
        var span = viewMax - viewMin
        return span > 0 ? chart.plotArea.x + (t - viewMin) / span * chart.plotArea.width : chart.plotArea.x
    }

    function timeAt(x) {
        return viewMin + (x - chart.plotArea.x) / Math.max(1, chart.plotArea.width) * (viewMax - viewMin)
    }

    function replot() {
        chart.removeAllSeries()
        plottedPoints = 0
        axisElapsed.visible = !localTime
        axisLocal.visible = localTime
        if (!parser || !parser.parseComplete || !(viewMax > viewMin)) {
            return
        }
        var xAxis = localTime ? axisLocal : axisElapsed
        var width = Math.max(1, Math.round(chart.plotArea.width))
        var lowest = Infinity
        var highest = -Infinity
        for (var i = 0; i < fields.length; i++) {
            var series = chart.createSeries(ChartView.SeriesTypeLine, fields[i], xAxis, axisY)
            series.color = colorOf(i)
            series.width = 1.5
            var points = parser.fieldSamplesFiltered(fields[i], viewMin, viewMax, width)
            for (var p = 0; p < points.length; p++) {
                var y = points[p].y
                if (!isFinite(y)) {
                    continue
                }
                series.append(axisValue(points[p].x), y)
                lowest = Math.min(lowest, y)
                highest = Math.max(highest, y)
            }
            plottedPoints += series.count
        }
        if (localTime) {
            axisLocal.min = new Date(axisValue(viewMin))
            axisLocal.max = new Date(axisValue(viewMax))
        } else {
            axisElapsed.min = axisValue(viewMin)
            axisElapsed.max = axisValue(viewMax)
        }
        if (!isFinite(lowest)) {
            lowest = 0
            highest = 1
        }
        var margin = highest > lowest ? (highest - lowest) * 0.05 : Math.max(1, Math.abs(highest) * 0.05)
        axisY.min = lowest - margin
        axisY.max = highest + margin
    }

    // One plot per pass of the event loop, however many of its inputs changed.
    function scheduleReplot() { replotTimer.restart() }
    Timer { id: replotTimer; interval: 30; onTriggered: root.replot() }

    onFieldsChanged: scheduleReplot()
    onLocalTimeChanged: scheduleReplot()
    onViewMinChanged: scheduleReplot()
    onViewMaxChanged: scheduleReplot()
    onLogMinChanged: resetZoom()
    onLogMaxChanged: resetZoom()

    ChartView {
        id: chart
        objectName: "logViewerChart"
        anchors.fill: parent
        antialiasing: true
        legend.alignment: Qt.AlignTop
        legend.labelColor: zvtPal.text
        backgroundColor: zvtPal.window
        backgroundRoundness: 0
        margins { left: 4; right: 4; top: 4; bottom: 4 }
        onPlotAreaChanged: root.scheduleReplot()

        ValueAxis {
            id: axisElapsed
            objectName: "logViewerElapsedAxis"
            titleText: qsTr("Elapsed time (s)")
            labelFormat: "%.1f"
            labelsColor: zvtPal.text
            titleBrush: zvtPal.text
        }
        DateTimeAxis {
            id: axisLocal
            objectName: "logViewerLocalTimeAxis"
            visible: false
            titleText: qsTr("Local time")
            format: "hh:mm:ss"
            labelsColor: zvtPal.text
            titleBrush: zvtPal.text
        }
        ValueAxis {
            id: axisY
            labelsColor: zvtPal.text
        }
    }

    // Flight-mode bands and event lines over the plot area, clipped to it.
    Item {
        id: overlay
        x: chart.plotArea.x
        y: chart.plotArea.y
        width: chart.plotArea.width
        height: chart.plotArea.height
        clip: true

        Repeater {
            id: modeBands
            objectName: "logViewerModeBands"
            model: root.parser && root.parser.parseComplete ? root.parser.modeSegments : []
            delegate: Rectangle {
                readonly property real bandLeft: root.xOf(modelData.start) - overlay.x
                readonly property real bandRight: root.xOf(modelData.end) - overlay.x
                objectName: "logViewerModeBand"
                x: bandLeft
                width: Math.max(1, bandRight - bandLeft)
                height: overlay.height
                color: root.parser.modeColor(modelData.mode)
                opacity: 0.18
            }
        }
        Repeater {
            model: root.parser && root.parser.parseComplete ? root.parser.events : []
            delegate: Rectangle {
                objectName: "logViewerEvent"
                x: root.xOf(modelData.time) - overlay.x
                width: 1
                height: overlay.height
                color: root.controller ? root.controller.eventColor(modelData.type) : "#D96A2D"
                opacity: 0.8
            }
        }
        Rectangle {
            objectName: "logViewerCursor"
            visible: isFinite(root.cursorTime)
            x: root.xOf(root.cursorTime) - overlay.x
            width: 1
            height: overlay.height
            color: zvtPal.text
        }
    }

    MouseArea {
        anchors.fill: overlay
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onPositionChanged: (mouse) => { root.cursorTime = root.timeAt(overlay.x + mouse.x) }
        onExited: root.cursorTime = NaN
        onWheel: (wheel) => {
            var span = root.viewMax - root.viewMin
            if (!(span > 0)) {
                return
            }
            var at = root.timeAt(overlay.x + wheel.x)
            var factor = wheel.angleDelta.y > 0 ? 0.8 : 1.25
            var from = Math.max(root.logMin, at - (at - root.viewMin) * factor)
            var to = Math.min(root.logMax, at + (root.viewMax - at) * factor)
            if (to > from) {
                root.viewMin = from
                root.viewMax = to
            }
        }
    }

    // What the cursor stands on.
    Rectangle {
        objectName: "logViewerCursorInfo"
        visible: isFinite(root.cursorTime) && root.parser !== null && root.parser.parseComplete
        x: Math.min(root.width - width - 4, Math.max(4, root.xOf(root.cursorTime) + 8))
        y: chart.plotArea.y + 4
        width: info.implicitWidth + 12
        height: info.implicitHeight + 8
        color: zvtPal.window
        border.color: zvtPal.text
        opacity: 0.9
        Label {
            textFormat: Text.PlainText
            id: info
            x: 6
            y: 4
            color: zvtPal.text
            text: {
                if (!parent.visible) {
                    return ""
                }
                var lines = [qsTr("Time: %1 s").arg((root.cursorTime - root.logMin).toFixed(2))]
                var mode = root.parser.modeAt(root.cursorTime)
                if (mode !== "") {
                    lines.push(qsTr("Mode: %1").arg(mode))
                }
                for (var i = 0; i < root.fields.length; i++) {
                    lines.push(root.fields[i] + ": " + root.parser.fieldValueAt(root.fields[i], root.cursorTime).toPrecision(6))
                }
                var threshold = 4 / Math.max(1, chart.plotArea.width) * (root.viewMax - root.viewMin)
                var events = root.parser.eventsNear(root.cursorTime, threshold)
                for (var e = 0; e < events.length; e++) {
                    lines.push(events[e].description)
                }
                return lines.join("\n")
            }
        }
    }
}

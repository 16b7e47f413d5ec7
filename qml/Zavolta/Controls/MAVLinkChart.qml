import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtCharts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One plot of the inspector: a line per plotted field over the chosen time window, with the scale and range
// choosers and the plotted fields' labels above it. The chart controller is made with the first line and
// deleted with the last.
ColumnLayout {
    id: root
    /// The inspector's controller, which makes and deletes chart controllers.
    property var inspectorController
    /// The chart controller while the plot has lines; null otherwise.
    property var chartController: null
    property string title
    readonly property var seriesColors: ["#00E04B", "#DE8500", "#F32836", "#BFBFBF", "#536DFF", "#EECC44"]
    readonly property int maxSeriesCount: seriesColors.length
    /// The plotted fields, in the order they were added.
    readonly property var fields: chartController ? chartController.chartFields : []
    property var _lines: []
    property int _colorIndex: 0

    function hasField(field) {
        return fields.indexOf(field) >= 0
    }

    function addDimension(field) {
        if (!chartController) {
            chartController = inspectorController.createChart()
        }
        var color = seriesColors[_colorIndex % seriesColors.length]
        var series = chartView.createSeries(ChartView.SeriesTypeLine, field.label, axisX, axisY)
        series.color = color
        series.width = 1
        _colorIndex++
        _lines = _lines.concat([{ field: field, series: series, color: color }])
        chartController.addSeries(field, series)
    }

    function delDimension(field) {
        if (chartController) {
            chartController.delSeries(field)
        }
        _prune()
    }

    /// The colour of a plotted field's line.
    function colorOf(field) {
        for (var i = 0; i < _lines.length; i++) {
            if (_lines[i].field === field) {
                return _lines[i].color
            }
        }
        return zvtPal.text
    }

    /// Removes the lines of fields that are no longer plotted (taken off, or gone with their system); the chart
    /// controller goes with the last line.
    function _prune() {
        var plotted = chartController ? chartController.chartFields : []
        var kept = []
        for (var i = 0; i < _lines.length; i++) {
            if (_lines[i].field && plotted.indexOf(_lines[i].field) >= 0) {
                kept.push(_lines[i])
            } else {
                chartView.removeSeries(_lines[i].series)
            }
        }
        _lines = kept
        if (_lines.length === 0) {
            reset()
        }
    }

    /// Removes every line and deletes the chart controller.
    function reset() {
        chartView.removeAllSeries()
        _lines = []
        _colorIndex = 0
        if (chartController) {
            var chart = chartController
            chartController = null
            inspectorController.deleteChart(chart)
        }
    }

    Connections {
        target: root.chartController
        // Later: the chart controller may be deleted here, and not inside its own signal.
        function onChartFieldsChanged() { Qt.callLater(root._prune) }
    }

    Component.onDestruction: reset()

    ZvtPalette { id: zvtPal }

    RowLayout {
        Layout.fillWidth: true
        spacing: ScreenTools.defaultFontPixelWidth
        Label { textFormat: Text.PlainText; text: root.title; font.bold: true; color: zvtPal.text }
        Label { text: qsTr("Scale:"); color: zvtPal.text }
        ComboBox {
            objectName: "chartScale"
            model: root.inspectorController ? root.inspectorController.timeScales : []
            enabled: root.chartController !== null
            currentIndex: root.chartController ? root.chartController.rangeXIndex : 0
            onActivated: (index) => { if (root.chartController) root.chartController.rangeXIndex = index }
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12
        }
        Label { text: qsTr("Range:"); color: zvtPal.text }
        ComboBox {
            objectName: "chartRange"
            model: root.inspectorController ? root.inspectorController.rangeList : []
            enabled: root.chartController !== null
            currentIndex: root.chartController ? root.chartController.rangeYIndex : 0
            onActivated: (index) => { if (root.chartController) root.chartController.rangeYIndex = index }
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12
        }
        Item { Layout.fillWidth: true }
    }
    Flow {
        Layout.fillWidth: true
        spacing: ScreenTools.defaultFontPixelWidth
        Repeater {
            model: root.fields
            delegate: Label {
                textFormat: Text.PlainText
                required property var modelData
                text: modelData.label
                color: root.colorOf(modelData)
                font.pointSize: ScreenTools.smallFontPointSize
            }
        }
    }
    ChartView {
        id: chartView
        objectName: "chartView"
        Layout.fillWidth: true
        Layout.fillHeight: true
        theme: ChartView.ChartThemeDark
        antialiasing: true
        animationOptions: ChartView.NoAnimation
        legend.visible: false
        margins.top: 0
        margins.bottom: 0
        margins.left: 0
        margins.right: 0
        backgroundRoundness: 0

        DateTimeAxis {
            id: axisX
            min: root.chartController ? root.chartController.rangeXMin : new Date(0)
            max: root.chartController ? root.chartController.rangeXMax : new Date(5000)
            format: "<br/>mm:ss.zzz"
            tickCount: 5
            gridVisible: true
            labelsFont.pointSize: ScreenTools.smallFontPointSize
        }
        ValueAxis {
            id: axisY
            min: root.chartController ? root.chartController.rangeYMin : 0
            max: root.chartController ? root.chartController.rangeYMax : 1
            labelsFont.pointSize: ScreenTools.smallFontPointSize
        }
    }
}

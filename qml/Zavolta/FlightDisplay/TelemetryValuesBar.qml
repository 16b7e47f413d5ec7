import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Zavolta.Templates 1.0

// The telemetry value grid of the fly view: columns of labelled values from the grid's saved layout.
Rectangle {
    id: root
    objectName: "telemetryValues"
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 12
    radius: 6
    color: "#c0202020"
    /// Whether the layout holds any value.
    readonly property bool hasValues: grid.columns.count > 0
    visible: hasValues

    /// Every value's "label: value units" line, column after column (read by tests).
    function valueLines() {
        var lines = []
        for (var c = 0; c < grid.columns.count; c++) {
            var column = grid.columns.get(c)
            for (var r = 0; column && r < column.count; r++) {
                var data = column.get(r)
                if (data && data.fact) {
                    lines.push(data.text + ": " + data.fact.valueString + (data.showUnits ? " " + data.fact.units : ""))
                }
            }
        }
        return lines
    }

    HorizontalFactValueGrid {
        id: grid
        settingsGroup: telemetryBarSettingsGroup
        specificVehicleForCard: null
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelWidth * 2
        Repeater {
            model: grid.columns
            delegate: ColumnLayout {
                required property var object
                spacing: 2
                Repeater {
                    model: object
                    delegate: ColumnLayout {
                        required property var object
                        spacing: 0
                        Label {
                            visible: object.text !== ""
                            text: object.text
                            color: "#cccccc"
                            font.pointSize: ScreenTools.smallFontPointSize
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Label {
                            text: object.fact ? object.fact.valueString + (object.showUnits ? " " + object.fact.units : "") : "--"
                            color: object.currentColor.valid ? object.currentColor : "white"
                            font.pointSize: ScreenTools.mediumFontPointSize
                            font.bold: true
                            Layout.alignment: Qt.AlignHCenter
                        }
                    }
                }
            }
        }
    }
}

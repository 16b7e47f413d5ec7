import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.ScreenTools 1.0
import Zavolta.Templates 1.0

// One page of telemetry values: the value grid of a settings group drawn as columns of cells, each with its
// label (text, or icon where the label type asks for one and the icon exists), value and units, and the icon of
// the value's band where the cell's range picks icons.
Item {
    id: root

    property string settingsGroup: ""
    readonly property alias grid: grid
    /// While editing, a click on a cell asks for its editor.
    property bool editing: false
    signal cellClicked(var cell)

    readonly property var _flyViewSettings: Zavolta.settingsManager ? Zavolta.settingsManager.flyViewSettings : null
    function _setting(name, fallback) {
        return _flyViewSettings ? _flyViewSettings[name].rawValue : fallback
    }
    // Font sizes 0 small, 1 medium, 2 large, 3 more large: the page's own where allowed, else the global one.
    readonly property int pageFontSize: _setting("telemetryFontSizePerPageEnabled", false) && grid.fontSize >= 0
                                        ? grid.fontSize : _setting("telemetryFontSizeGlobal", 1)
    readonly property int pageLabelType: _setting("telemetryLabelTypePerPageEnabled", false) && grid.labelType >= 0
                                         ? grid.labelType : _setting("telemetryLabelTypeGlobal", 1)
    function pointSize(size) {
        return [ScreenTools.mrvsmallFontPointSize, ScreenTools.mrvmediumFontPointSize, ScreenTools.mrvlargeFontPointSize,
                ScreenTools.mrvmorelargeFontPointSize][Math.max(0, Math.min(3, size))]
    }
    function cellFontSize(cell) {
        return _setting("telemetryFontSizePerItemEnabled", false) && cell.fontSize >= 0 ? cell.fontSize : pageFontSize
    }
    /// The label shown for a cell: its text, or the fact's short description.
    function labelText(cell) {
        if (cell.text !== "") {
            return cell.text
        }
        var description = cell.fact ? cell.factShortDescription(cell.factGroupName, cell.factName) : ""
        return description !== "" ? description : cell.factName
    }
    function valueText(cell) {
        return cell.fact ? cell.fact.valueString + (cell.showUnits && cell.fact.units !== "" ? " " + cell.fact.units : "") : "--"
    }
    // Icons where asked for (per item when allowed, else by the page's label type) and where the cell names one
    // of the grid's icons; otherwise the text label.
    function iconSource(cell) {
        var wanted = _setting("telemetryLabelTypePerItemEnabled", false) || pageLabelType === 1
        return wanted ? _iconUrl(cell.icon) : ""
    }
    /// The icon of the band the value is in, for a cell whose range picks icons.
    function rangeIconSource(cell) {
        return cell.rangeType === InstrumentValueData.IconSelectRange ? _iconUrl(cell.currentIcon) : ""
    }
    function _iconUrl(name) {
        return name !== "" && grid.iconNames.indexOf(name) >= 0 ? "qrc:/InstrumentValueIcons/" + name : ""
    }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    /// Whether any cell shows a value.
    readonly property bool hasValues: {
        for (var c = 0; c < grid.columns.count; c++) {
            var column = grid.columns.get(c)
            for (var r = 0; column && r < column.count; r++) {
                if (column.get(r).fact) return true
            }
        }
        return false
    }

    HorizontalFactValueGrid {
        id: grid
        settingsGroup: root.settingsGroup
        specificVehicleForCard: null
        // A grid loads its layout once complete; another page's group loads that page.
        property bool _complete: false
        Component.onCompleted: _complete = true
        onSettingsGroupChanged: if (_complete && settingsGroup !== "") reloadFromSettings()
    }

    RowLayout {
        id: row
        spacing: ScreenTools.defaultFontPixelWidth * 2
        Repeater {
            model: grid.columns
            delegate: ColumnLayout {
                id: column
                required property var object
                required property int index
                readonly property int columnIndex: index
                spacing: 2
                Repeater {
                    model: column.object
                    delegate: Item {
                        id: cellItem
                        required property var object
                        required property int index
                        readonly property var cell: object
                        objectName: "telemetryCell_" + column.columnIndex + "_" + index
                        readonly property string label: root.labelText(cell)
                        readonly property string value: root.valueText(cell)
                        readonly property bool empty: !cell.fact
                        Layout.alignment: Qt.AlignHCenter
                        Layout.minimumWidth: ScreenTools.defaultFontPixelWidth * 8
                        implicitWidth: Math.max(cellColumn.implicitWidth, ScreenTools.defaultFontPixelWidth * 8)
                        implicitHeight: cellColumn.implicitHeight
                        visible: !empty || root.editing
                        opacity: cell.currentOpacity

                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -2
                            visible: root.editing
                            color: "transparent"
                            border.color: "#80ffffff"
                            radius: 3
                        }
                        ColumnLayout {
                            id: cellColumn
                            anchors.centerIn: parent
                            spacing: 0
                            RowLayout {
                                Layout.alignment: Qt.AlignHCenter
                                spacing: 2
                                Image {
                                    id: labelIcon
                                    objectName: "telemetryCellIcon"
                                    source: root.iconSource(cellItem.cell)
                                    sourceSize.height: ScreenTools.defaultFontPixelHeight * 1.25
                                    visible: status === Image.Ready
                                }
                                Label {
                                    objectName: "telemetryCellLabel"
                                    visible: !labelIcon.visible && text !== ""
                                    text: cellItem.empty ? (root.editing ? qsTr("Add value") : "") : cellItem.label
                                    textFormat: Text.PlainText
                                    color: "#cccccc"
                                    font.pointSize: ScreenTools.smallFontPointSize
                                }
                            }
                            RowLayout {
                                Layout.alignment: Qt.AlignHCenter
                                spacing: 2
                                Image {
                                    objectName: "telemetryCellRangeIcon"
                                    source: root.rangeIconSource(cellItem.cell)
                                    sourceSize.height: valueLabel.implicitHeight
                                    visible: status === Image.Ready
                                }
                                Label {
                                    id: valueLabel
                                    objectName: "telemetryCellValue"
                                    text: cellItem.value
                                    textFormat: Text.PlainText
                                    color: cellItem.cell.currentColor.valid ? cellItem.cell.currentColor : "white"
                                    font.pointSize: root.pointSize(root.cellFontSize(cellItem.cell))
                                    font.bold: true
                                }
                            }
                        }
                        MouseArea {
                            objectName: "telemetryCellArea"
                            anchors.fill: parent
                            enabled: root.editing
                            onClicked: root.cellClicked(cellItem.cell)
                        }
                    }
                }
            }
        }
    }
}

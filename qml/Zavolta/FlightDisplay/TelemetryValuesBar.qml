import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.ScreenTools 1.0

// The fly view's telemetry values: pages of value grids (the edition's preset pages while presets are on, then
// the operator's own pages of the vehicle) and a block of large values above or beside them, as the layout
// setting says. The operator turns the pages and edits them: cells, columns, rows and pages. The bar takes its
// own clicks.
Rectangle {
    id: root
    objectName: "telemetryValues"

    property var vehicle: null

    readonly property var _settings: Zavolta.settingsManager ? Zavolta.settingsManager.flyViewSettings : null
    function _setting(name, fallback) { return _settings ? _settings[name].rawValue : fallback }

    readonly property string vehicleKey: vehicle ? String(vehicle.id) : ""
    readonly property bool presetsEnabled: _setting("telemetryPresetEnabled", true) === true
    /// 0 "Left & Top", 1 "Left & Right", 2 "Left Only", 3 "Top Only": which blocks show and where the large one stands.
    readonly property int layoutType: _setting("telemetryLayoutType", 0)
    readonly property bool showValues: layoutType !== 3
    readonly property bool showLarge: layoutType !== 2
    readonly property bool largeBeside: layoutType === 1

    readonly property string userBase: "TelemetryBarUserSettings"
    readonly property string largeUserBase: _setting("telemetryPresetPosition", 0) === 1 ? "TelemetryLargeBarRight" : "TelemetryLargeBarAbove"
    property int _pageCountRevision: 0
    readonly property int customPageCount: {
        void _pageCountRevision
        var stored = vehicleKey === "" ? 0 : valuesPage.grid.vehicleCustomPageCount(userBase, vehicleKey, _setting("telemetryPageCount", 0))
        return Math.max(presetsEnabled ? 0 : 1, stored)
    }
    readonly property int presetPageCount: presetsEnabled ? 2 : 0
    readonly property int pageCount: Math.max(1, presetPageCount + customPageCount)
    readonly property int currentPage: Math.max(0, Math.min(pageCount - 1, _setting("telemetryCurrentPage", 0)))
    readonly property bool currentIsPreset: currentPage < presetPageCount

    readonly property int largePageCount: Math.max(1, (presetsEnabled ? 1 : 0) + _setting("telemetryLargePageCount", 0))
    readonly property int largeCurrentPage: Math.max(0, Math.min(largePageCount - 1, _setting("telemetryLargeCurrentPage", 0)))

    /// The settings group of a page of the value bar.
    function pageGroup(page) {
        if (vehicleKey === "") return ""
        if (page < presetPageCount) return "TelemetryBarPreset_" + vehicleKey + "_P" + page
        var custom = page - presetPageCount
        return userBase + "_" + vehicleKey + (custom > 0 ? "_P" + custom : "")
    }
    function largePageGroup(page) {
        if (vehicleKey === "") return ""
        var preset = presetsEnabled ? 1 : 0
        if (page < preset) return largeUserBase + "Preset_" + vehicleKey
        var custom = page - preset
        return largeUserBase + "_" + vehicleKey + (custom > 0 ? "_P" + custom : "")
    }
    function showPage(page) {
        if (_settings) _settings.telemetryCurrentPage.rawValue = (page + pageCount) % pageCount
    }
    function showLargePage(page) {
        if (_settings) _settings.telemetryLargeCurrentPage.rawValue = (page + largePageCount) % largePageCount
    }
    function addPage() {
        var count = Math.min(9, customPageCount + 1)
        valuesPage.grid.setVehicleCustomPageCount(userBase, vehicleKey, count)
        _settings.telemetryPageCount.rawValue = count
        _pageCountRevision++
        showPage(presetPageCount + count - 1)
    }
    function removePage() {
        if (currentIsPreset || customPageCount <= (presetsEnabled ? 0 : 1)) return
        valuesPage.grid.clearSettingsGroup(pageGroup(pageCount - 1))
        var count = customPageCount - 1
        valuesPage.grid.setVehicleCustomPageCount(userBase, vehicleKey, count)
        _settings.telemetryPageCount.rawValue = count
        _pageCountRevision++
        showPage(Math.min(currentPage, presetPageCount + count - 1))
    }

    /// Every shown value's "label: value" line, large values first (read by tests).
    function valueLines() {
        var lines = []
        var pages = [largePage, valuesPage]
        for (var p = 0; p < pages.length; p++) {
            var grid = pages[p].grid
            for (var c = 0; pages[p].visible && c < grid.columns.count; c++) {
                var column = grid.columns.get(c)
                for (var r = 0; column && r < column.count; r++) {
                    var cell = column.get(r)
                    if (cell && cell.fact) lines.push(pages[p].labelText(cell) + ": " + pages[p].valueText(cell))
                }
            }
        }
        return lines
    }

    property bool editing: false

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 12
    radius: 6
    // Solid, so that no map label shows through the values.
    color: "#202020"

    Component.onCompleted: {
        var plugin = Zavolta.corePlugin
        if (plugin && plugin.checkPresetDataVersion) {
            plugin.checkPresetDataVersion("TelemetryBar", 5)
            plugin.checkPresetDataVersion("TelemetryLargeBar", 5)
        }
    }

    // Clicks on the bar are the bar's, never the map's under it.
    PanelInputSink {}

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelHeight / 4

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth

            ColumnLayout {
                visible: root.pageCount > 1 || root.editing
                spacing: 0
                Button {
                    objectName: "telemetryPagePrevious"
                    text: "\u25B2"
                    flat: true
                    palette.windowText: "white"
                    implicitWidth: ScreenTools.defaultFontPixelHeight * 1.6
                    onClicked: root.showPage(root.currentPage - 1)
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "telemetryPageNumber"
                    Layout.alignment: Qt.AlignHCenter
                    text: (root.currentPage + 1) + "/" + root.pageCount
                    color: "white"
                    font.pointSize: ScreenTools.smallFontPointSize
                }
                Button {
                    objectName: "telemetryPageNext"
                    text: "\u25BC"
                    flat: true
                    palette.windowText: "white"
                    implicitWidth: ScreenTools.defaultFontPixelHeight * 1.6
                    onClicked: root.showPage(root.currentPage + 1)
                }
            }

            // The large values above the values or beside them.
            GridLayout {
                columns: root.largeBeside ? 2 : 1
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                rowSpacing: ScreenTools.defaultFontPixelHeight / 4
                TelemetryGridView {
                    id: largePage
                    objectName: "telemetryLargePage"
                    Layout.row: 0
                    Layout.column: root.largeBeside ? 1 : 0
                    Layout.alignment: Qt.AlignCenter
                    visible: root.showLarge && (root.editing || hasValues)
                    settingsGroup: root.largePageGroup(root.largeCurrentPage)
                    editing: root.editing
                    onCellClicked: function(cell) { root._edit(grid, cell) }
                }
                TelemetryGridView {
                    id: valuesPage
                    objectName: "telemetryValuesPage"
                    Layout.row: root.largeBeside ? 0 : 1
                    Layout.column: 0
                    Layout.alignment: Qt.AlignCenter
                    visible: root.showValues
                    settingsGroup: root.pageGroup(root.currentPage)
                    editing: root.editing
                    onCellClicked: function(cell) { root._edit(grid, cell) }
                }
            }

            Button {
                objectName: "telemetryEdit"
                Layout.alignment: Qt.AlignTop
                text: root.editing ? qsTr("Done") : "\u270E"
                flat: !root.editing
                // Drawn on the bar's dark background in both palettes.
                palette.windowText: "white"
                onClicked: root.editing = !root.editing
            }
        }

        // Editing: the layout of the page shown and the pages.
        Flow {
            Layout.fillWidth: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 60
            visible: root.editing
            spacing: ScreenTools.defaultFontPixelWidth / 2
            Repeater {
                model: [
                    { name: "telemetryAddColumn", text: qsTr("Add column"), run: function() { valuesPage.grid.appendColumn() } },
                    { name: "telemetryRemoveColumn", text: qsTr("Remove column"), run: function() { valuesPage.grid.deleteLastColumn() } },
                    { name: "telemetryAddRow", text: qsTr("Add row"), run: function() { valuesPage.grid.appendRow() } },
                    { name: "telemetryRemoveRow", text: qsTr("Remove row"), run: function() { valuesPage.grid.deleteLastRow() } },
                    { name: "telemetryAddPage", text: qsTr("Add page"), run: root.addPage },
                    { name: "telemetryRemovePage", text: qsTr("Remove page"), run: root.removePage },
                    { name: "telemetryResetPage", text: qsTr("Reset page"), run: function() { valuesPage.grid.resetToDefaults() } }
                ]
                delegate: Button {
                    required property var modelData
                    objectName: modelData.name
                    text: modelData.text
                    enabled: objectName !== "telemetryRemovePage"
                             || (!root.currentIsPreset && root.customPageCount > (root.presetsEnabled ? 0 : 1))
                    onClicked: modelData.run()
                }
            }
        }
    }

    function _edit(grid, cell) {
        cellEditor.grid = grid
        cellEditor.cell = cell
        cellEditor.open()
    }

    TelemetryCellEditor {
        id: cellEditor
    }
}

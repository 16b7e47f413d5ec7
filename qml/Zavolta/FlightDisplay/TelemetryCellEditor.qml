import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The editor of one telemetry cell: the value shown (any fact of the vehicle), its label (a text and an icon), its
// units, its size, and its value bands: a colour, an opacity or an icon for each band of the value.
// The size is the cell's own where per-item sizes are allowed, else the page's where per-page sizes are, else the
// global one.
Popup {
    id: root
    objectName: "telemetryCellEditor"

    property var cell: null
    property var grid: null

    readonly property var _flyViewSettings: Zavolta.settingsManager ? Zavolta.settingsManager.flyViewSettings : null
    readonly property var _globalSize: _flyViewSettings ? _flyViewSettings.telemetryFontSizeGlobal : null
    readonly property int _sizeLevel: !_flyViewSettings ? 0
                                      : (_flyViewSettings.telemetryFontSizePerItemEnabled.rawValue ? 2
                                         : (_flyViewSettings.telemetryFontSizePerPageEnabled.rawValue ? 1 : 0))
    property var _facts: []

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: _facts = cell ? cell.allAvailableFacts() : []

    function _currentFactIndex() {
        for (var i = 0; cell && i < _facts.length; i++) {
            if (_facts[i].groupName === cell.factGroupName && _facts[i].factName.toLowerCase() === cell.factName.toLowerCase()) {
                return i
            }
        }
        return -1
    }
    function _currentSize() {
        if (_sizeLevel === 2) return cell ? cell.fontSize : -1
        if (_sizeLevel === 1) return grid ? grid.fontSize : -1
        return _globalSize ? _globalSize.rawValue : 1
    }
    function _setSize(size) {
        if (_sizeLevel === 2) cell.fontSize = size
        else if (_sizeLevel === 1) grid.fontSize = size
        else if (_globalSize) _globalSize.rawValue = size
    }

    /// Why the last band edit was refused; empty after an accepted one.
    property string _bandError: ""

    /// Stores threshold `index` from the typed text, or refuses it with the reason: a number, above the threshold
    /// below it and under the one above it.
    function setBandLimit(index, text) {
        var limits = cell.rangeValues.slice()
        var value = Number(text.trim())
        if (text.trim() === "" || !isFinite(value)) {
            _bandError = qsTr("\"%1\" is not a number.").arg(text)
            return false
        }
        if (index > 0 && value <= Number(limits[index - 1])) {
            _bandError = qsTr("The limit must be above %1.").arg(limits[index - 1])
            return false
        }
        if (index < limits.length - 1 && value >= Number(limits[index + 1])) {
            _bandError = qsTr("The limit must be below %1.").arg(limits[index + 1])
            return false
        }
        _bandError = ""
        limits[index] = value
        cell.rangeValues = limits
        return true
    }

    /// Stores band `index`'s colour from the typed name or #rrggbb, or refuses it with the reason.
    function setBandColor(index, text) {
        var name = text.trim()
        if (name === "" || !cell.isValidColor(name)) {
            _bandError = qsTr("\"%1\" is not a colour: use a name such as red, or #rrggbb.").arg(text)
            return false
        }
        _bandError = ""
        var colors = cell.rangeColors.slice()
        colors[index] = name
        cell.rangeColors = colors
        return true
    }

    /// Stores band `index`'s opacity from the typed text, or refuses it with the reason.
    function setBandOpacity(index, text) {
        var value = Number(text.trim())
        if (text.trim() === "" || !isFinite(value) || value < 0 || value > 1) {
            _bandError = qsTr("\"%1\" is not an opacity: use a number from 0 to 1.").arg(text)
            return false
        }
        _bandError = ""
        var opacities = cell.rangeOpacities.slice()
        opacities[index] = value
        cell.rangeOpacities = opacities
        return true
    }

    function setBandIcon(index, name) {
        _bandError = ""
        var icons = cell.rangeIcons.slice()
        icons[index] = name
        cell.rangeIcons = icons
    }

    /// After a refused edit the field shows the stored value again (the reason stays in the error line).
    function showStored(field, stored) {
        field.text = Qt.binding(stored)
    }

    onAboutToHide: {
        _bandError = ""
        rangeChangeDialog.close()
    }

    // The question before another range kind replaces the bands.
    Dialog {
        id: rangeChangeDialog
        objectName: "telemetryRangeChangeDialog"
        property int kind: 0
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Change Range")
        function ask(newKind) {
            kind = newKind
            open()
        }
        Label {
            objectName: "telemetryRangeChangeText"
            width: Math.min(implicitWidth, ScreenTools.defaultFontPixelWidth * 50)
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: zvtPal.text
            text: root.cell ? qsTr("Changing the range to %1 discards the %2 bands set now. Change it?")
                                  .arg(root.cell.rangeTypeNames[rangeChangeDialog.kind]).arg(root.cell.rangeValues.length + 1) : ""
        }
        footer: DialogButtonBox {
            Button {
                objectName: "telemetryRangeChangeYes"
                text: qsTr("Change")
                onClicked: {
                    rangeChangeDialog.close()
                    if (root.cell) root.cell.rangeType = rangeChangeDialog.kind
                }
            }
            Button {
                objectName: "telemetryRangeChangeNo"
                text: qsTr("Cancel")
                onClicked: rangeChangeDialog.close()
            }
        }
    }

    ZvtPalette { id: zvtPal }

    // Made while the editor shows.
    contentItem: Loader {
        active: root.visible
        sourceComponent: editorContent
    }

    Component {
        id: editorContent
            GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            rowSpacing: ScreenTools.defaultFontPixelHeight / 2

            Label { text: qsTr("Value"); color: zvtPal.text }
            ComboBox {
                objectName: "telemetryEditorValue"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                model: root._facts.map(function(f) { return f.groupName + ": " + (f.displayText !== "" ? f.displayText : f.factName) })
                currentIndex: root._currentFactIndex()
                displayText: currentIndex < 0 ? qsTr("None") : currentText
                popup.height: Math.min(popup.contentItem.implicitHeight + 2, root.parent ? root.parent.height * 0.6 : 400)
                onActivated: function(index) { root.cell.setFact(root._facts[index].groupName, root._facts[index].factName) }
            }

            Label { text: qsTr("Label"); color: zvtPal.text }
            TextField {
                objectName: "telemetryEditorLabel"
                Layout.fillWidth: true
                text: root.cell ? root.cell.text : ""
                placeholderText: qsTr("The value's name")
                onEditingFinished: if (root.cell) root.cell.text = text
            }

            // The icon shown for the label where icons are the label type.
            Label { text: qsTr("Icon"); color: zvtPal.text }
            ComboBox {
                id: iconCombo
                objectName: "telemetryEditorIcon"
                Layout.fillWidth: true
                readonly property var names: root.grid ? root.grid.iconNames : []
                model: [qsTr("None")].concat(names.map(function(name) { return name.replace(/\.svg$/i, "") }))
                currentIndex: {
                    var icon = root.cell ? root.cell.icon : ""
                    var index = names.indexOf(icon)
                    return icon === "" ? 0 : (index >= 0 ? index + 1 : -1)
                }
                displayText: currentIndex < 0 && root.cell ? root.cell.icon : currentText
                popup.height: Math.min(popup.contentItem.implicitHeight + 2, root.parent ? root.parent.height * 0.6 : 400)
                delegate: ItemDelegate {
                    required property int index
                    required property var modelData
                    width: ListView.view ? ListView.view.width : implicitWidth
                    text: modelData
                    icon.source: index > 0 ? "qrc:/InstrumentValueIcons/" + iconCombo.names[index - 1] : ""
                    // The box's text colours, as its own entries take them.
                    palette.text: iconCombo.palette.text
                    palette.highlightedText: iconCombo.palette.highlightedText
                    highlighted: iconCombo.highlightedIndex === index
                }
                onActivated: function(index) { root.cell.icon = index > 0 ? names[index - 1] : "" }
            }

            Label { text: qsTr("Units"); color: zvtPal.text }
            CheckBox {
                objectName: "telemetryEditorUnits"
                checked: root.cell ? root.cell.showUnits : true
                onClicked: root.cell.showUnits = checked
            }

            Label { text: qsTr("Size"); color: zvtPal.text }
            ComboBox {
                objectName: "telemetryEditorSize"
                Layout.fillWidth: true
                // The global size has no "Default": the others may follow the level above.
                readonly property var names: root._globalSize ? root._globalSize.enumStrings : []
                readonly property bool withDefault: root._sizeLevel > 0
                model: withDefault ? [qsTr("Default")].concat(names) : names
                currentIndex: root._currentSize() + (withDefault ? 1 : 0)
                onActivated: function(index) { root._setSize(index - (withDefault ? 1 : 0)) }
            }

            Label { text: qsTr("Range"); color: zvtPal.text }
            ComboBox {
                objectName: "telemetryEditorRange"
                Layout.fillWidth: true
                model: root.cell ? root.cell.rangeTypeNames : []
                currentIndex: root.cell ? root.cell.rangeType : 0
                // Another kind starts afresh: the bands there are go, once the operator says so.
                onActivated: function(index) {
                    root._bandError = ""
                    if (index === root.cell.rangeType) {
                        return
                    }
                    if (root.cell.rangeType === InstrumentValueData.NoRangeInfo) {
                        root.cell.rangeType = index
                        return
                    }
                    currentIndex = Qt.binding(function() { return root.cell ? root.cell.rangeType : 0 })
                    rangeChangeDialog.ask(index)
                }
            }

            // One row a band, from the lowest values up: its upper limit (the last band has none) and what the
            // cell shows while the value is in it.
            GridLayout {
                objectName: "telemetryEditorBands"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                visible: root.cell !== null && root.cell.rangeType !== InstrumentValueData.NoRangeInfo
                columns: 4
                columnSpacing: ScreenTools.defaultFontPixelWidth
                rowSpacing: ScreenTools.defaultFontPixelHeight / 4

                Repeater {
                    model: root.cell && root.cell.rangeType !== InstrumentValueData.NoRangeInfo ? root.cell.rangeValues.length + 1 : 0
                    delegate: Label {
                        required property int index
                        readonly property var limits: root.cell ? root.cell.rangeValues : []
                        Layout.row: index
                        Layout.column: 0
                        textFormat: Text.PlainText
                        color: zvtPal.text
                        text: index < limits.length ? qsTr("Up to") : qsTr("Above %1").arg(limits[limits.length - 1])
                    }
                }
                Repeater {
                    model: root.cell && root.cell.rangeType !== InstrumentValueData.NoRangeInfo ? root.cell.rangeValues.length : 0
                    delegate: TextField {
                        required property int index
                        objectName: "telemetryBandLimit" + index
                        Layout.row: index
                        Layout.column: 1
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: root.cell ? String(root.cell.rangeValues[index]) : ""
                        onEditingFinished: if (!root.setBandLimit(index, text)) root.showStored(this, function() { return root.cell ? String(root.cell.rangeValues[index]) : "" })
                    }
                }
                Repeater {
                    model: root.cell && root.cell.rangeType !== InstrumentValueData.NoRangeInfo ? root.cell.rangeValues.length + 1 : 0
                    delegate: Loader {
                        required property int index
                        readonly property int band: index
                        Layout.row: index
                        Layout.column: 2
                        Layout.fillWidth: true
                        sourceComponent: !root.cell ? null
                                         : root.cell.rangeType === InstrumentValueData.ColorRange ? colorBand
                                         : root.cell.rangeType === InstrumentValueData.OpacityRange ? opacityBand
                                         : iconBand
                    }
                }
                Repeater {
                    model: root.cell && root.cell.rangeType !== InstrumentValueData.NoRangeInfo ? root.cell.rangeValues.length : 0
                    delegate: Button {
                        required property int index
                        objectName: "telemetryBandRemove" + index
                        Layout.row: index
                        Layout.column: 3
                        text: qsTr("Remove")
                        enabled: root.cell !== null && root.cell.rangeValues.length > 1
                        opacity: enabled ? 1 : 0.4
                        onClicked: {
                            root._bandError = ""
                            root.cell.removeRangeValue(index)
                        }
                    }
                }
            }
            Label {
                objectName: "telemetryBandError"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 50
                visible: text !== ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: zvtPal.warningText
                text: root._bandError
            }
            Button {
                objectName: "telemetryBandAdd"
                Layout.columnSpan: 2
                visible: root.cell !== null && root.cell.rangeType !== InstrumentValueData.NoRangeInfo
                text: qsTr("Add band")
                onClicked: {
                    root._bandError = ""
                    root.cell.addRangeValue()
                }
            }

            RowLayout {
                Layout.columnSpan: 2
                Layout.alignment: Qt.AlignRight
                Button {
                    objectName: "telemetryEditorRemove"
                    text: qsTr("Remove value")
                    enabled: root.cell !== null && root.cell.fact !== null
                    onClicked: { root.cell.clearFact(); root.close() }
                }
                Button {
                    objectName: "telemetryEditorClose"
                    text: qsTr("Close")
                    onClicked: root.close()
                }
            }
        }
    }

    // The editors of one band's entry; `band` is the band's index, from their Loader.
    Component {
        id: colorBand
        RowLayout {
            id: colorRow
            readonly property int band: parent ? parent.band : 0
            spacing: ScreenTools.defaultFontPixelWidth / 2
            Rectangle {
                width: ScreenTools.defaultFontPixelHeight
                height: width
                border.color: zvtPal.text
                readonly property var entry: root.cell && colorRow.band < root.cell.rangeColors.length ? root.cell.rangeColors[colorRow.band] : ""
                color: entry !== "" && root.cell.isValidColor(entry) ? entry : "transparent"
            }
            TextField {
                objectName: "telemetryBandColor" + colorRow.band
                Layout.fillWidth: true
                text: _stored()
                function _stored() { return root.cell && colorRow.band < root.cell.rangeColors.length ? String(root.cell.rangeColors[colorRow.band]) : "" }
                onEditingFinished: if (!root.setBandColor(colorRow.band, text)) root.showStored(this, _stored)
            }
        }
    }
    Component {
        id: opacityBand
        TextField {
            readonly property int band: parent ? parent.band : 0
            objectName: "telemetryBandOpacity" + band
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: _stored()
            function _stored() { return root.cell && band < root.cell.rangeOpacities.length ? String(root.cell.rangeOpacities[band]) : "" }
            onEditingFinished: if (!root.setBandOpacity(band, text)) root.showStored(this, _stored)
        }
    }
    Component {
        id: iconBand
        ComboBox {
            readonly property int band: parent ? parent.band : 0
            objectName: "telemetryBandIcon" + band
            readonly property var names: root.grid ? root.grid.iconNames : []
            model: names.map(function(name) { return name.replace(/\.svg$/i, "") })
            currentIndex: root.cell && band < root.cell.rangeIcons.length ? names.indexOf(root.cell.rangeIcons[band]) : -1
            popup.height: Math.min(popup.contentItem.implicitHeight + 2, root.parent ? root.parent.height * 0.6 : 400)
            onActivated: function(index) { root.setBandIcon(band, names[index]) }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The editor of one telemetry cell: the value shown (any fact of the vehicle), its label (a text and an icon), its
// units and its size.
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
}

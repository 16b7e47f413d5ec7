import QtQuick
import QtQuick.Controls

import Zavolta.ScreenTools 1.0

// The UPIC field: an editable choice of the UPICs heard in remote-ID broadcasts and the current one. Rows are
// { upic, uasId, isMy }; the operator's own aircraft are marked " (Is My)".
ComboBox {
    id: control
    /// The choice list.
    property var rows: []
    /// The UPIC the current row shows; with noCurrentRow nothing is current.
    property string currentUpic
    property bool noCurrentRow: false
    property color borderColor: "yellow"
    property bool showBorderExt: false

    /// The edit ended with this text (not trimmed).
    signal editingFinished(string text)
    /// A row of the list was chosen.
    signal rowChosen(var row)

    editable: true
    textRole: "upic"
    model: rows
    implicitWidth: ScreenTools.defaultFontPixelWidth * 30

    function _sync() {
        var index = -1
        for (var i = 0; !noCurrentRow && i < rows.length; i++) {
            if (rows[i].upic === currentUpic) {
                index = i
                break
            }
        }
        currentIndex = index
        editText = noCurrentRow ? "" : currentUpic
    }

    onRowsChanged: _sync()
    onCurrentUpicChanged: _sync()
    onNoCurrentRowChanged: _sync()
    Component.onCompleted: _sync()

    onActivated: function(index) {
        if (index >= 0 && index < rows.length) {
            control.rowChosen(rows[index])
        }
        _sync()
    }

    Connections {
        target: control.contentItem
        ignoreUnknownSignals: true
        function onEditingFinished() { control.editingFinished(control.contentItem.text) }
    }

    delegate: ItemDelegate {
        required property var modelData
        required property int index
        objectName: "uomUpicRow"
        width: control.width
        text: modelData.upic + (modelData.isMy ? " (" + qsTr("Is My") + ")" : "")
        highlighted: control.highlightedIndex === index
    }

    background: Rectangle {
        implicitWidth: control.implicitWidth
        implicitHeight: ScreenTools.defaultFontPixelHeight * 2
        color: control.palette.base
        border.color: control.showBorderExt ? control.borderColor : control.palette.mid
        border.width: 1
    }
}

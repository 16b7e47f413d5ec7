import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import "../../Controls"

// The plottable fields of the open log in groups: with no search text the controller's rows (a click on a group
// opens or closes it), with one the matching fields under open groups. A field's box selects it for the plot.
ColumnLayout {
    id: root

    property var controller: null
    property var fieldNames: []
    /// The plot colour of a selected field, the field colour of any other.
    property var colorOf: function(name) { return "#000000" }

    readonly property string searchText: search.text.trim()

    ZvtPalette { id: zvtPal }

    /// Rows of the fields whose name holds the text (case ignored), every group open, in the controller's order.
    function searchRows(text) {
        var needle = text.toLowerCase()
        var groups = {}
        var names = []
        for (var i = 0; i < fieldNames.length; i++) {
            var name = fieldNames[i]
            if (name.toLowerCase().indexOf(needle) < 0) {
                continue
            }
            var dot = name.indexOf(".")
            var group = dot > 0 ? name.substring(0, dot) : qsTr("Other")
            var shortName = dot > 0 ? name.substring(dot + 1) : name
            if (!groups[group]) {
                groups[group] = []
                names.push(group)
            }
            groups[group].push({ shortName: shortName, fullName: name })
        }
        names.sort()
        var rows = []
        for (var g = 0; g < names.length; g++) {
            rows.push({ rowType: "group", group: names[g] })
            var fields = groups[names[g]]
            fields.sort(function(a, b) { return a.shortName < b.shortName ? -1 : (a.shortName > b.shortName ? 1 : 0) })
            for (var f = 0; f < fields.length; f++) {
                rows.push({ rowType: "field", group: names[g], shortName: fields[f].shortName, fullName: fields[f].fullName })
            }
        }
        return rows
    }

    TextField {
        id: search
        objectName: "logViewerSearch"
        Layout.fillWidth: true
        placeholderText: qsTr("Search fields")
        selectByMouse: true
    }

    ListView {
        id: list
        objectName: "logViewerFieldList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: root.searchText === "" ? (root.controller ? root.controller.fieldRows : []) : root.searchRows(root.searchText)
        ScrollBar.vertical: ScrollBar { }

        delegate: Item {
            id: rowItem
            width: ListView.view.width
            height: isGroup ? groupLabel.implicitHeight + 8 : fieldBox.implicitHeight

            readonly property var row: modelData
            readonly property bool isGroup: row.rowType === "group"
            readonly property bool selected: !isGroup && root.controller !== null
                                             && root.controller.selectedFields.indexOf(row.fullName) >= 0
            readonly property bool expanded: root.searchText !== ""
                                             || (root.controller !== null && root.controller.fieldRows.length >= 0
                                                 && root.controller.isGroupExpanded(row.group))

            Label {
                textFormat: Text.PlainText
                id: groupLabel
                objectName: "logViewerGroup_" + rowItem.row.group
                visible: rowItem.isGroup
                anchors.verticalCenter: parent.verticalCenter
                text: (rowItem.expanded ? "\u25BE " : "\u25B8 ") + rowItem.row.group
                font.bold: true
                color: zvtPal.text
                MouseArea {
                    anchors.fill: parent
                    enabled: root.searchText === ""
                    onClicked: root.controller.toggleGroupExpanded(rowItem.row.group)
                }
            }

            RowLayout {
                visible: !rowItem.isGroup
                anchors.fill: parent
                anchors.leftMargin: 14
                spacing: 4
                Rectangle {
                    width: 10
                    height: 10
                    radius: 2
                    color: rowItem.isGroup ? "transparent" : root.colorOf(rowItem.row.fullName)
                }
                PlainCheckBox {
                    id: fieldBox
                    objectName: rowItem.isGroup ? "" : "logViewerField_" + rowItem.row.fullName
                    Layout.fillWidth: true
                    text: rowItem.isGroup ? "" : rowItem.row.shortName
                    checkable: false
                    checked: rowItem.selected
                    onClicked: root.controller.setFieldSelected(rowItem.row.fullName, !rowItem.selected)
                }
            }
        }
    }
}

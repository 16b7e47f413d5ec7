import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One group of the pre-flight checklist: its checks, passed when every check has passed. Only the enabled group
// can be changed; a collapsed group shows its header only.
ColumnLayout {
    id: group
    spacing: 4

    property string name: ""
    property bool expanded: true
    default property alias checks: checkColumn.data
    readonly property bool passed: _allPassed()

    function _checks() {
        var list = []
        for (var i = 0; i < checkColumn.children.length; i++) {
            var item = checkColumn.children[i]
            if (item.passed !== undefined && item.included) {
                list.push(item)
            }
        }
        return list
    }
    function _allPassed() {
        var list = _checks()
        for (var i = 0; i < list.length; i++) {
            if (!list[i].passed) {
                return false
            }
        }
        return true
    }
    function reset() {
        var list = _checks()
        for (var i = 0; i < list.length; i++) {
            list[i].reset()
        }
    }

    Label {
        text: "<b>" + group.name + "</b>" + (group.passed ? " " + qsTr("(Passed)") : "")
        textFormat: Text.RichText
    }
    ColumnLayout {
        id: checkColumn
        visible: group.expanded
        spacing: 4
    }
}

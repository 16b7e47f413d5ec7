import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.ScreenTools 1.0

// The pre-flight checklist panel: loads the checklist that chooseUrl picks for the active vehicle (or the
// offline-editing vehicle), runs its groups in order (a passed group collapses after 750 ms and the next one
// opens) and sets the active vehicle's checklist state.
Rectangle {
    id: panel
    objectName: "preFlightCheckListPanel"
    implicitWidth: Math.max(header.implicitWidth, ScreenTools.defaultFontPixelWidth * 45) + 16
    implicitHeight: Math.min(header.implicitHeight + groupsView.contentHeight + 24, 640)
    color: "#e0202020"
    radius: 6

    readonly property var activeVehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    /// function(vehicle): the URL of the checklist for the vehicle.
    property var chooseUrl: function(vehicle) { return "qrc:/qml/Zavolta/FlightDisplay/DefaultChecklist.qml" }
    /// The loaded checklist (a PreFlightCheckModel) and its URL.
    property var checklist: null
    property string checklistUrl: ""
    property bool allPassed: false

    function _vehicleForChoice() {
        if (activeVehicle) {
            return activeVehicle
        }
        return Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.offlineEditingVehicle : null
    }

    /// Loads the list for the vehicle, unless it is the one shown.
    function selectChecklist() {
        var url = chooseUrl(_vehicleForChoice())
        if (url === checklistUrl && checklist) {
            return
        }
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn("Cannot load the checklist", url, component.errorString())
            return
        }
        var model = component.createObject(panel)
        if (!model) {
            console.warn("Cannot create the checklist", url)
            return
        }
        if (checklist) {
            checklist.destroy()
        }
        checklistUrl = url
        checklist = model
        resetModel()
    }

    function _group(i) { return checklist ? checklist.get(i) : null }
    function _groupCount() { return checklist ? checklist.count : 0 }

    function resetModel() {
        if (!checklist) {
            return
        }
        checklist.reset()
        for (var i = 0; i < _groupCount(); i++) {
            _group(i).enabled = i === 0
            _group(i).expanded = i === 0
        }
        _update()
    }

    // After each change: the next group opens once one passes, and the vehicle learns the overall state.
    function _update() {
        var passed = _groupCount() > 0
        for (var i = 0; i < _groupCount(); i++) {
            if (!_group(i).passed) {
                passed = false
            }
        }
        allPassed = passed
        if (activeVehicle) {
            activeVehicle.checkListState = passed ? 1 : 2 // CheckListPassed, CheckListFailed
        }
    }
    function _groupPassedChanged() {
        _update()
        advance.restart()
    }
    Timer {
        id: advance
        interval: 750
        onTriggered: {
            for (var i = 0; i < panel._groupCount(); i++) {
                var group = panel._group(i)
                if (group.enabled && group.passed && i + 1 < panel._groupCount()) {
                    group.expanded = false
                    group.enabled = false
                    panel._group(i + 1).enabled = true
                    panel._group(i + 1).expanded = true
                    break
                }
            }
        }
    }
    Repeater {
        model: panel._groupCount()
        Item {
            required property int index
            Connections {
                target: panel._group(index)
                function onPassedChanged() { panel._groupPassedChanged() }
            }
        }
    }

    Component.onCompleted: selectChecklist()
    onVisibleChanged: if (visible && activeVehicle) selectChecklist()
    // The list is chosen again when the panel shows next; the checks start over.
    onActiveVehicleChanged: resetModel()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8
        RowLayout {
            id: header
            Label {
                textFormat: Text.PlainText
                objectName: "checklistHeader"
                Layout.fillWidth: true
                text: qsTr("Pre-Flight Checklist %1").arg(panel.allPassed ? qsTr("(Passed)") : qsTr("In Progress"))
                font.bold: true
            }
            Button {
                objectName: "checklistReset"
                text: qsTr("Reset")
                onClicked: panel.resetModel()
            }
        }
        ListView {
            id: groupsView
            objectName: "checklistGroups"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            spacing: 8
            model: panel.checklist
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0 as ZvtCore
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../Controls"

// The MAVLink inspector: every message the station receives, by system and component, with the selected
// message's fields, a rate chooser for it, and two plots of chosen fields.
Rectangle {
    id: root
    objectName: "mavlinkInspectorPage"
    color: zvtPal.window

    property string title: qsTr("MAVLink Inspector")
    readonly property var controller: inspectorController
    readonly property var curSystem: inspectorController.activeSystem
    /// The selected message of the active system; set only when it is another one, so that the field list is
    /// not made anew when other messages sort in before it.
    property var curMessage: null
    /// The component whose messages are listed; 0 lists all.
    property int curCompID: 0
    readonly property real _margin: ScreenTools.defaultFontPixelWidth
    readonly property var _rates: [
        { text: qsTr("Disabled"), value: -1 },
        { text: qsTr("Default"), value: 0 },
        { text: qsTr("1Hz"), value: 1 },
        { text: qsTr("2Hz"), value: 2 },
        { text: qsTr("3Hz"), value: 3 },
        { text: qsTr("4Hz"), value: 4 },
        { text: qsTr("5Hz"), value: 5 },
        { text: qsTr("6Hz"), value: 6 },
        { text: qsTr("7Hz"), value: 7 },
        { text: qsTr("8Hz"), value: 8 },
        { text: qsTr("9Hz"), value: 9 },
        { text: qsTr("10Hz"), value: 10 },
        { text: qsTr("25Hz"), value: 25 },
        { text: qsTr("50Hz"), value: 50 },
        { text: qsTr("100Hz"), value: 100 }
    ]

    /// The index of the active system in the system chooser.
    function _systemIndex() {
        for (var i = 0; i < inspectorController.systems.count; i++) {
            if (inspectorController.systems.get(i) === root.curSystem) {
                return i
            }
        }
        return -1
    }

    /// The rate chooser's entry of the rate the vehicle reported for the selected message; none when no entry has it.
    function _rateIndex() {
        if (root.curMessage) {
            for (var i = 0; i < root._rates.length; i++) {
                if (root._rates[i].value === root.curMessage.targetRateHz) {
                    return i
                }
            }
        }
        return -1
    }

    MAVLinkInspectorController { id: inspectorController }
    ZvtPalette { id: zvtPal }

    function _updateCurMessage() {
        var message = curSystem && curSystem.messages.count > 0 ? curSystem.messages.get(curSystem.selected) : null
        if (message !== curMessage) {
            curMessage = message
        }
    }

    onCurSystemChanged: {
        curCompID = 0
        _updateCurMessage()
    }
    Connections {
        target: root.curSystem
        function onSelectedChanged() { root._updateCurMessage() }
    }
    Connections {
        target: root.curSystem ? root.curSystem.messages : null
        function onCountChanged() { root._updateCurMessage() }
    }

    // A vehicle that goes takes every plot with it.
    Connections {
        target: ZvtCore.Zavolta.multiVehicleManager
        function onVehicleRemoved() {
            chart1.reset()
            chart2.reset()
        }
    }

    Label {
        objectName: "inspectorWaiting"
        anchors.centerIn: parent
        visible: root.curSystem === null
        text: qsTr("Waiting for MAVLink messages")
        color: zvtPal.text
        font.pointSize: ScreenTools.largeFontPointSize
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: root._margin
        spacing: root._margin
        visible: root.curSystem !== null

        // ---- Systems, components and the message list
        ColumnLayout {
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 32
            Layout.fillHeight: true

            PlainComboBox {
                objectName: "systemChooser"
                Layout.fillWidth: true
                visible: inspectorController.systemNames.length > 1
                model: inspectorController.systemNames
                currentIndex: root._systemIndex()
                onActivated: (index) => {
                    var system = inspectorController.systems.get(index)
                    if (system) {
                        inspectorController.setActiveSystem(system.id)
                    }
                    currentIndex = Qt.binding(root._systemIndex)
                }
            }
            PlainComboBox {
                objectName: "componentChooser"
                Layout.fillWidth: true
                visible: root.curSystem !== null && root.curSystem.compIDsStr.length > 2
                model: root.curSystem ? root.curSystem.compIDsStr : []
                onActivated: (index) => { root.curCompID = index > 0 ? root.curSystem.compIDs[index - 1] : 0 }
            }
            ListView {
                id: messageList
                objectName: "messageList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: ScreenTools.defaultFontPixelHeight / 4
                model: root.curSystem ? root.curSystem.messages : null
                ScrollBar.vertical: ScrollBar {}
                delegate: MAVLinkMessageButton {
                    required property var object
                    required property int index
                    readonly property bool shown: root.curCompID === 0 || object.compId === root.curCompID
                    objectName: "messageButton_" + object.name + "_" + object.compId
                    width: messageList.width - ScreenTools.defaultFontPixelWidth
                    visible: shown
                    height: shown ? implicitHeight : 0
                    compID: object.compId
                    messageName: object.name
                    fieldSelected: object.fieldSelected
                    rateHz: object.actualRateHz
                    checked: object.selected
                    onClicked: {
                        root.curSystem.selected = index
                        checked = Qt.binding(() => object.selected)
                    }
                }
            }
        }

        // ---- The selected message
        ScrollView {
            id: detailScroll
            objectName: "messageDetails"
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 62
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth

            ColumnLayout {
                width: detailScroll.availableWidth
                visible: root.curMessage !== null
                spacing: ScreenTools.defaultFontPixelHeight / 2

                GridLayout {
                    columns: 2
                    columnSpacing: root._margin
                    Label { text: qsTr("Message:"); color: zvtPal.text }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "messageTitle"
                        text: root.curMessage ? root.curMessage.name + " (" + root.curMessage.id + ")" : ""
                        color: zvtPal.text
                        font.bold: true
                    }
                    Label { text: qsTr("Component:"); color: zvtPal.text }
                    Label { textFormat: Text.PlainText; text: root.curMessage ? root.curMessage.compId : ""; color: zvtPal.text }
                    Label { text: qsTr("Count:"); color: zvtPal.text }
                    Label { textFormat: Text.PlainText; objectName: "messageCount"; text: root.curMessage ? root.curMessage.count : ""; color: zvtPal.text }
                    Label { text: qsTr("Actual Rate:"); color: zvtPal.text }
                    Label {
                        textFormat: Text.PlainText
                        text: root.curMessage ? root.curMessage.actualRateHz.toFixed(1) + qsTr("Hz") : ""
                        color: zvtPal.text
                    }
                    Label { text: qsTr("Set Rate:"); color: zvtPal.text }
                    ComboBox {
                        objectName: "rateChooser"
                        model: root._rates
                        textRole: "text"
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
                        currentIndex: root._rateIndex()
                        onActivated: (index) => {
                            inspectorController.setMessageInterval(root._rates[index].value)
                            currentIndex = Qt.binding(root._rateIndex)
                        }
                    }
                }

                GridLayout {
                    objectName: "fieldGrid"
                    columns: 5
                    columnSpacing: root._margin
                    rowSpacing: 0
                    Layout.fillWidth: true

                    Label { text: qsTr("Name"); color: zvtPal.text; font.bold: true }
                    Label { text: qsTr("Value"); color: zvtPal.text; font.bold: true; Layout.fillWidth: true }
                    Label { text: qsTr("Type"); color: zvtPal.text; font.bold: true }
                    Label { text: qsTr("Plot 1"); color: zvtPal.text; font.bold: true }
                    Label { text: qsTr("Plot 2"); color: zvtPal.text; font.bold: true }

                    Repeater {
                        model: root.curMessage ? root.curMessage.fields : null
                        delegate: Label {
                            required property var object
                            Layout.row: index + 1
                            Layout.column: 0
                            required property int index
                            text: object.name
                            textFormat: Text.PlainText
                            color: zvtPal.text
                        }
                    }
                    Repeater {
                        model: root.curMessage ? root.curMessage.fields : null
                        delegate: Label {
                            required property var object
                            required property int index
                            objectName: "fieldValue_" + object.name
                            Layout.row: index + 1
                            Layout.column: 1
                            Layout.fillWidth: true
                            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 30
                            text: object.value
                            textFormat: Text.PlainText
                            color: zvtPal.text
                            wrapMode: Text.WrapAnywhere
                        }
                    }
                    Repeater {
                        model: root.curMessage ? root.curMessage.fields : null
                        delegate: Label {
                            textFormat: Text.PlainText
                            required property var object
                            required property int index
                            Layout.row: index + 1
                            Layout.column: 2
                            Layout.minimumWidth: implicitWidth
                            text: object.type
                            color: zvtPal.text
                        }
                    }
                    Repeater {
                        model: root.curMessage ? root.curMessage.fields : null
                        delegate: PlotCheckBox {
                            required property var object
                            required property int index
                            objectName: "plot1_" + object.name
                            Layout.row: index + 1
                            Layout.column: 3
                            field: object
                            chart: chart1
                            otherChart: chart2
                        }
                    }
                    Repeater {
                        model: root.curMessage ? root.curMessage.fields : null
                        delegate: PlotCheckBox {
                            required property var object
                            required property int index
                            objectName: "plot2_" + object.name
                            Layout.row: index + 1
                            Layout.column: 4
                            field: object
                            chart: chart2
                            otherChart: chart1
                        }
                    }
                }
            }
        }

        // ---- The plots
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: root._margin

            MAVLinkChart {
                id: chart1
                objectName: "chart1"
                title: qsTr("Plot 1")
                inspectorController: inspectorController
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            MAVLinkChart {
                id: chart2
                objectName: "chart2"
                title: qsTr("Plot 2")
                inspectorController: inspectorController
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }

    // A check box that plots a field in one chart: offered while the field can be plotted, is in no other
    // chart and the chart has room.
    component PlotCheckBox: CheckBox {
        id: box
        property var field
        property var chart
        property var otherChart
        readonly property bool plotted: field !== null && chart.fields.indexOf(field) >= 0
        checked: plotted
        enabled: field !== null && field.selectable
                 && (plotted || (!otherChart.hasField(field) && chart.fields.length < chart.maxSeriesCount))
        onClicked: {
            if (plotted) {
                chart.delDimension(field)
            } else {
                chart.addDimension(field)
            }
            checked = Qt.binding(() => box.plotted)
        }
    }
}

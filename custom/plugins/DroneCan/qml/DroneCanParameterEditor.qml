import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The selected node's parameters as a table; a double-click opens the editor of a parameter.
Item {
    id: root
    objectName: "droneCanParameterTable"
    property var controller: null
    readonly property real columnWidth: ScreenTools.defaultFontPixelWidth * 10
    readonly property var gnssBits: ["GPS", "SBAS", "GALILEO", "BEIDOU", "IMES", "QZSS", "GLONASS", "NAVIC"]
    property int selectedRow: -1

    /// The names of the set bits of a GNSS_MODE value, or the value when no bit is set.
    function gnssModeText(value) {
        var number = parseInt(value)
        var names = []
        for (var i = 0; i < gnssBits.length; i++) {
            if (number & (1 << i)) {
                names.push(gnssBits[i])
            }
        }
        return names.length > 0 ? names.join(",") : String(value)
    }

    function factOfRow(row) {
        return controller && controller.parameters ? controller.parameters.get(row) : null
    }

    function openEditor(fact) {
        if (fact) {
            editor.fact = fact
            editor.open()
        }
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Row {
        id: header
        Repeater {
            model: [qsTr("No."), qsTr("Parameter Name"), qsTr("Value")]
            Label {
                textFormat: Text.PlainText
                width: index === 2 ? root.columnWidth * 5 : root.columnWidth
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                font.bold: true
                color: zvtPal.text
            }
        }
    }

    TableView {
        id: table
        objectName: "droneCanParameterView"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        property int hoveredRow: -1
        model: root.controller ? root.controller.tableDataModel : null
        columnWidthProvider: function (column) { return column === 2 ? root.columnWidth * 5 : root.columnWidth }

        delegate: Rectangle {
            required property int row
            required property int column
            required property var display
            implicitHeight: ScreenTools.defaultFontPixelHeight * 2
            color: row % 2 === 0 ? "#7F60807a" : "#7Fa3bfba"

            readonly property var fact: column === 2 ? root.factOfRow(row) : null
            readonly property string shown: display === undefined ? ""
                                            : (fact && fact.name === "GNSS_MODE" && String(display) !== ""
                                               ? root.gnssModeText(display) : String(display))

            Rectangle {
                anchors.fill: parent
                color: zvtPal.buttonHighlight
                opacity: root.selectedRow === row ? 1 : (table.hoveredRow === row ? 0.2 : 0)
            }
            Text {
                objectName: "droneCanParameterCell_" + row + "_" + column
                anchors.fill: parent
                anchors.leftMargin: ScreenTools.defaultFontPixelWidth / 2
                horizontalAlignment: column === 1 ? Text.AlignLeft : Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WrapAnywhere
                color: zvtPal.text
                textFormat: Text.PlainText
                text: parent.shown
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: table.hoveredRow = row
                onExited: if (table.hoveredRow === row) table.hoveredRow = -1
                onClicked: root.selectedRow = row
                onDoubleClicked: root.openEditor(root.factOfRow(row))
            }
        }

        Connections {
            target: table.model
            ignoreUnknownSignals: true
            function onLayoutChanged() { Qt.callLater(table.forceLayout) }
        }
    }

    Dialog {
        id: editor
        objectName: "droneCanParameterDialog"
        property var fact: null
        readonly property bool gnssMode: fact !== null && fact.name === "GNSS_MODE"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Parameter Editor")
        width: ScreenTools.defaultFontPixelWidth * 60
        standardButtons: Dialog.Close | Dialog.Save

        property string errorText: ""

        function refresh() {
            valueField.text = fact ? fact.valueStr : ""
        }
        onFactChanged: {
            errorText = ""
            refresh()
        }
        onAccepted: {
            if (!fact) {
                return
            }
            // A text the parameter's type or the node's range cannot take is refused: the editor opens again with
            // it and says why.
            var typed = valueField.text.trim()
            if (!fact.setValue(typed)) {
                errorText = qsTr("Invalid value: %1").arg(fact.refusal)
                Qt.callLater(function () {
                    editor.open()
                    valueField.text = typed
                })
            } else {
                errorText = ""
            }
        }

        Connections {
            target: editor.fact
            function onValueUpdated() { editor.refresh() }
        }

        GridLayout {
            width: parent.width
            columns: 2
            Label { text: qsTr("Parameter Name") }
            Label { textFormat: Text.PlainText; objectName: "droneCanEditorName"; text: editor.fact ? editor.fact.name : "" }
            Label { text: qsTr("Minimum Value"); visible: editor.fact !== null && editor.fact.minStr !== "" }
            Label { textFormat: Text.PlainText; text: editor.fact ? editor.fact.minStr : ""; visible: text !== "" }
            Label { text: qsTr("Maximum Value"); visible: editor.fact !== null && editor.fact.maxStr !== "" }
            Label { textFormat: Text.PlainText; text: editor.fact ? editor.fact.maxStr : ""; visible: text !== "" }
            Label { text: qsTr("Default value"); visible: editor.fact !== null && editor.fact.defaultValueStr !== "" }
            Label { textFormat: Text.PlainText; text: editor.fact ? editor.fact.defaultValueStr : ""; visible: text !== "" }
            Label { text: qsTr("Value") }
            RowLayout {
                TextField {
                    id: valueField
                    objectName: "droneCanValueField"
                    visible: !editor.gnssMode
                    Layout.fillWidth: true
                }
                Flow {
                    visible: editor.gnssMode
                    Layout.fillWidth: true
                    Repeater {
                        model: root.gnssBits
                        CheckBox {
                            objectName: "droneCanGnssBit" + index
                            text: modelData
                            checked: (parseInt(valueField.text) & (1 << index)) !== 0
                            onToggled: {
                                var number = parseInt(valueField.text)
                                number = isNaN(number) ? 0 : number
                                valueField.text = String(checked ? (number | (1 << index)) : (number & ~(1 << index)))
                            }
                        }
                    }
                }
                ToolButton {
                    objectName: "droneCanReload"
                    icon.source: "qrc:/InstrumentValueIcons/reload.svg"
                    onClicked: if (editor.fact) root.controller.requestOneParameter(editor.fact.name)
                }
            }
            Label {
                objectName: "droneCanEditorError"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                visible: editor.errorText !== ""
                text: editor.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: zvtPal.colorRed
            }
        }
    }
}

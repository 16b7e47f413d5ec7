import QtQuick
import QtQuick.Controls

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The nodes on the bus as a table; a click selects a node.
Item {
    id: root
    objectName: "droneCanNodeTable"
    property var controller: null
    readonly property real columnWidth: ScreenTools.defaultFontPixelWidth * 14
    readonly property var headers: [qsTr("ID"), qsTr("Name"), qsTr("Mode"), qsTr("Health"), qsTr("Start Time"),
                                    qsTr("Software Version"), qsTr("Hardware Version")]

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Row {
        id: header
        Repeater {
            model: root.headers
            // A heading longer than its column wraps inside it.
            Label {
                textFormat: Text.PlainText
                width: root.columnWidth
                leftPadding: ScreenTools.defaultFontPixelWidth / 2
                rightPadding: ScreenTools.defaultFontPixelWidth / 2
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: modelData
                font.bold: true
                color: zvtPal.text
            }
        }
    }

    TableView {
        id: table
        objectName: "droneCanNodeView"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        property int hoveredRow: -1
        model: root.controller ? root.controller.nodeInfoTableModel : null
        columnWidthProvider: function (column) { return root.columnWidth }

        delegate: Rectangle {
            required property int row
            required property var display
            implicitHeight: ScreenTools.defaultFontPixelHeight * 2
            color: row % 2 === 0 ? "#7F60807a" : "#7Fa3bfba"
            objectName: "droneCanNodeCell"

            Rectangle {
                anchors.fill: parent
                color: zvtPal.buttonHighlight
                opacity: root.controller && root.controller.currentNodeInfoIndex === row ? 1
                         : (table.hoveredRow === row ? 0.2 : 0)
            }
            Text {
                textFormat: Text.PlainText
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WrapAnywhere
                color: zvtPal.text
                text: display === undefined ? "" : display
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: table.hoveredRow = row
                onExited: if (table.hoveredRow === row) table.hoveredRow = -1
                onClicked: if (root.controller) root.controller.currentNodeInfoIndex = row
            }
        }

        Connections {
            target: table.model
            ignoreUnknownSignals: true
            function onLayoutChanged() { Qt.callLater(table.forceLayout) }
        }
    }

    Label {
        objectName: "droneCanNoNodes"
        visible: table.rows === 0
        anchors.fill: table
        anchors.margins: ScreenTools.defaultFontPixelWidth
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        color: zvtPal.text
        text: qsTr("No nodes found. Check that the vehicle is connected, that the CAN bus chosen above is the one the nodes are on, that CAN is enabled on the vehicle for that bus, and that the nodes are powered.")
    }
}

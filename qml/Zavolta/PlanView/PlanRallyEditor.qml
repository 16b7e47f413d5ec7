import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../FactControls"

// The rally points beside the plan view's map: one entry per point, the current one highlighted with its
// latitude, longitude and altitude to edit; selecting an entry makes it current, its delete button asks the view.
ColumnLayout {
    id: root
    objectName: "planRallyEditor"
    spacing: ScreenTools.defaultFontPixelHeight / 4

    property var rally: null

    signal pointDeleteRequested(var point)

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    /// The point's facts in the order latitude, longitude, altitude.
    function orderedFacts(point) {
        var order = ["Latitude", "Longitude", "RelativeAltitude"]
        return point.textFieldFacts.slice().sort(function(a, b) { return order.indexOf(a.name) - order.indexOf(b.name) })
    }

    function factLabel(fact) {
        switch (fact.name) {
        case "Latitude": return qsTr("Latitude")
        case "Longitude": return qsTr("Longitude")
        case "RelativeAltitude": return qsTr("Altitude")
        default: return fact.name
        }
    }

    Label {
        Layout.fillWidth: true
        text: qsTr("Rally Points provide alternate landing points when performing a Return to Launch (RTL).")
        wrapMode: Text.WordWrap
    }
    Label {
        visible: root.rally !== null && !root.rally.supported
        text: qsTr("This vehicle does not support Rally Points.")
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Label {
        visible: root.rally !== null && root.rally.points.count === 0
        text: qsTr("Click in the map to add rally points.")
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Repeater {
        model: root.rally ? root.rally.points : null
        delegate: Rectangle {
            id: entry
            objectName: "rallyPoint_" + index
            readonly property var point: object
            readonly property bool current: root.rally && root.rally.currentRallyPoint === object
            Layout.fillWidth: true
            implicitHeight: entryColumn.implicitHeight + ScreenTools.defaultFontPixelHeight / 4
            radius: 4
            color: zvtPal.windowShade
            border.color: zvtPal.buttonHighlight
            border.width: current ? 2 : 0
            ColumnLayout {
                id: entryColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: ScreenTools.defaultFontPixelWidth / 2 }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        objectName: "rallyPointTitle_" + index
                        Layout.fillWidth: true
                        text: qsTr("Rally Point %1").arg(index + 1)
                        color: zvtPal.text
                        font.bold: entry.current
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.rally.currentRallyPoint = entry.point
                        }
                    }
                    ToolButton {
                        objectName: "rallyPointDelete_" + index
                        text: "\u2715"
                        onClicked: root.pointDeleteRequested(entry.point)
                    }
                }
                Repeater {
                    model: entry.current ? root.orderedFacts(entry.point) : []
                    delegate: RowLayout {
                        Label {
                            textFormat: Text.PlainText
                            text: root.factLabel(modelData)
                            color: zvtPal.text
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
                        }
                        FactEditor { fact: modelData }
                    }
                }
            }
        }
    }
}

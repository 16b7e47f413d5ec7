import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtPositioning

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../FactControls"

// The geofence beside the plan view's map: each polygon and circle with its "No Entry" / "No Exit" choice, a
// click that makes it the one edited on the map and its delete button; then the breach return point's position
// and altitude. Deletions are confirmed by the view.
ColumnLayout {
    id: root
    objectName: "planFenceEditor"
    spacing: ScreenTools.defaultFontPixelHeight / 4

    property var fence: null

    /// The delete buttons: circle tells which list the shape is in.
    signal shapeDeleteRequested(bool circle, var shape)
    signal breachReturnDeleteRequested()

    readonly property var _point: fence ? fence.breachReturnPoint : QtPositioning.coordinate()

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    /// Moves the breach return point to the typed latitude or longitude; a value out of range is not taken.
    function setBreachReturn(latitude, longitude) {
        var lat = Number(latitude)
        var lon = Number(longitude)
        if (!isFinite(lat) || !isFinite(lon) || Math.abs(lat) > 90 || Math.abs(lon) > 180) {
            return false
        }
        fence.breachReturnPoint = QtPositioning.coordinate(lat, lon, fence.breachReturnAltitude.rawValue)
        return true
    }

    Label {
        visible: root.fence !== null && !root.fence.supported
        text: qsTr("This vehicle does not support GeoFence.")
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    Component {
        id: shapeRow
        Rectangle {
            id: row
            property var shape: null
            property bool circle: false
            property int number: 0
            readonly property string prefix: circle ? "fenceCircle" : "fencePolygon"
            objectName: prefix + "_" + number
            Layout.fillWidth: true
            implicitHeight: rowLayout.implicitHeight + ScreenTools.defaultFontPixelHeight / 4
            radius: 4
            color: zvtPal.windowShade
            border.color: zvtPal.buttonHighlight
            border.width: shape && shape.interactive ? 2 : 0
            RowLayout {
                id: rowLayout
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: ScreenTools.defaultFontPixelWidth / 2 }
                Label {
                    textFormat: Text.PlainText
                    objectName: row.prefix + "Title_" + row.number
                    Layout.fillWidth: true
                    Layout.minimumWidth: implicitWidth
                    text: (row.circle ? qsTr("Circle %1") : qsTr("Polygon %1")).arg(row.number + 1)
                    color: zvtPal.text
                    font.bold: row.shape !== null && row.shape.interactive
                    elide: Text.ElideRight
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            root.fence.clearAllInteractive()
                            row.shape.interactive = true
                        }
                    }
                }
                RadioButton {
                    objectName: row.prefix + "NoEntry_" + row.number
                    text: qsTr("No Entry")
                    checked: row.shape !== null && !row.shape.inclusion
                    onClicked: row.shape.inclusion = false
                }
                RadioButton {
                    objectName: row.prefix + "NoExit_" + row.number
                    text: qsTr("No Exit")
                    checked: row.shape !== null && row.shape.inclusion
                    onClicked: row.shape.inclusion = true
                }
                ToolButton {
                    objectName: row.prefix + "Delete_" + row.number
                    text: "\u2715"
                    onClicked: root.shapeDeleteRequested(row.circle, row.shape)
                }
            }
        }
    }

    Label { text: qsTr("Polygon Fences"); font.bold: true }
    Label {
        visible: root.fence !== null && root.fence.polygons.count === 0
        text: qsTr("None")
        color: zvtPal.text
    }
    Repeater {
        model: root.fence ? root.fence.polygons : null
        delegate: Loader {
            Layout.fillWidth: true
            sourceComponent: shapeRow
            onLoaded: { item.shape = object; item.circle = false; item.number = Qt.binding(function() { return index }) }
        }
    }

    Label { text: qsTr("Circular Fences"); font.bold: true }
    Label {
        visible: root.fence !== null && root.fence.circles.count === 0
        text: qsTr("None")
        color: zvtPal.text
    }
    Repeater {
        model: root.fence ? root.fence.circles : null
        delegate: Loader {
            Layout.fillWidth: true
            sourceComponent: shapeRow
            onLoaded: { item.shape = object; item.circle = true; item.number = Qt.binding(function() { return index }) }
        }
    }

    Label { text: qsTr("Breach Return Point"); font.bold: true }
    Label {
        visible: !root._point.isValid
        Layout.fillWidth: true
        text: qsTr("Check \"Breach Return\" and click in the map to set the point.")
        wrapMode: Text.WordWrap
    }
    GridLayout {
        objectName: "breachReturnFields"
        visible: root._point.isValid
        columns: 2
        Label { text: qsTr("Latitude") }
        TextField {
            id: latitudeField
            objectName: "breachReturnLatitude"
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
            text: root._point.isValid ? root._point.latitude.toFixed(7) : ""
            selectByMouse: true
            onEditingFinished: {
                root.setBreachReturn(text, root._point.longitude)
                text = Qt.binding(function() { return root._point.isValid ? root._point.latitude.toFixed(7) : "" })
            }
        }
        Label { text: qsTr("Longitude") }
        TextField {
            id: longitudeField
            objectName: "breachReturnLongitude"
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
            text: root._point.isValid ? root._point.longitude.toFixed(7) : ""
            selectByMouse: true
            onEditingFinished: {
                root.setBreachReturn(root._point.latitude, text)
                text = Qt.binding(function() { return root._point.isValid ? root._point.longitude.toFixed(7) : "" })
            }
        }
        Label { text: qsTr("Altitude") }
        FactEditor {
            objectName: "breachReturnAltitude"
            fact: root.fence ? root.fence.breachReturnAltitude : null
        }
        Button {
            objectName: "breachReturnDelete"
            Layout.columnSpan: 2
            text: qsTr("Delete")
            onClicked: root.breachReturnDeleteRequested()
        }
    }
}

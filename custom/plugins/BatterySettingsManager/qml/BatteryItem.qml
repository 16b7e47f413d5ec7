import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One power module of the catalogue as a tile: its picture and name, highlighted when a battery uses it. A press
// (desktop) or a press-and-hold (mobile) starts dragging a copy of it.
Rectangle {
    id: tile
    objectName: "batteryTile_" + moduleIndex

    /// The module's position in the catalogue.
    property int moduleIndex: -1
    property var battery: null
    property bool highlighted: false
    property bool holdToDrag: false
    /// The group panel's drag copy.
    property var dragProxy: null

    width: ScreenTools.defaultFontPixelWidth * 16
    height: column.implicitHeight + ScreenTools.defaultFontPixelHeight
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: highlighted ? Qt.rgba(zvtPal.buttonHighlight.r, zvtPal.buttonHighlight.g, zvtPal.buttonHighlight.b, 0.35)
                       : "transparent"
    border.color: highlighted ? zvtPal.buttonHighlight : Qt.rgba(zvtPal.text.r, zvtPal.text.g, zvtPal.text.b, 0.3)
    border.width: highlighted ? 2 : 1

    ZvtPalette { id: zvtPal; colorGroupEnabled: tile.enabled }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: parent.width - ScreenTools.defaultFontPixelWidth
        Image {
            Layout.alignment: Qt.AlignHCenter
            source: tile.battery ? tile.battery.image : ""
            sourceSize.width: tile.width * 0.8
            fillMode: Image.PreserveAspectFit
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: tile.battery ? tile.battery.name : ""
            color: zvtPal.text
        }
    }

    function _startDrag() {
        if (!dragProxy) {
            return
        }
        var origin = tile.mapToItem(dragProxy.parent, 0, 0)
        dragProxy.x = origin.x
        dragProxy.y = origin.y
        dragProxy.width = tile.width
        dragProxy.height = tile.height
        dragProxy.index = tile.moduleIndex
        dragProxy.source = tile.battery ? tile.battery.image : ""
        dragProxy.Drag.active = true
        mouseArea.drag.target = dragProxy
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        drag.threshold: 1
        onPressed: {
            if (!tile.holdToDrag) {
                tile._startDrag()
            }
        }
        onPressAndHold: {
            if (tile.holdToDrag) {
                tile._startDrag()
            }
        }
        onReleased: {
            if (tile.dragProxy && tile.dragProxy.Drag.active) {
                tile.dragProxy.Drag.drop()
                tile.dragProxy.Drag.active = false
            }
            drag.target = null
        }
        onCanceled: {
            if (tile.dragProxy) {
                tile.dragProxy.Drag.active = false
            }
            drag.target = null
        }
    }
}

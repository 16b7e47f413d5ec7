import QtQuick
import QtQuick.Controls

import Zavolta.ScreenTools 1.0

// The mobile module selector: a scrolling column at the right edge; a press-and-hold starts the drag.
ListView {
    id: selector
    objectName: "batteryItemSelectorMobile"

    property var batteryGroup: null
    property var dragProxy: null

    clip: true
    spacing: ScreenTools.defaultFontPixelHeight / 2
    width: ScreenTools.defaultFontPixelWidth * 17
    model: batteryGroup ? batteryGroup.battery1.supportedBatteryList : null
    ScrollBar.vertical: ScrollBar {}

    delegate: BatteryItem {
        required property var object
        required property int index
        battery: object
        moduleIndex: index
        holdToDrag: true
        visible: object && object.image !== ""
        height: visible ? implicitHeight : 0
        highlighted: selector.batteryGroup !== null
                     && (selector.batteryGroup.battery1.activeIndex === index
                         || selector.batteryGroup.battery2.activeIndex === index)
        dragProxy: selector.dragProxy
    }
}

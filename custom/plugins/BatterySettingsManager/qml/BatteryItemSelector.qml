import QtQuick

import Zavolta.ScreenTools 1.0

// The desktop module selector: every module with a picture as a tile in a flow; a press starts the drag.
Flow {
    id: selector
    objectName: "batteryItemSelector"

    property var batteryGroup: null
    property var dragProxy: null
    readonly property var modules: batteryGroup ? batteryGroup.battery1.supportedBatteryList : null

    spacing: ScreenTools.defaultFontPixelWidth

    Repeater {
        model: selector.modules
        delegate: BatteryItem {
            required property var object
            required property int index
            battery: object
            moduleIndex: index
            visible: object && object.image !== ""
            highlighted: selector.batteryGroup !== null
                         && (selector.batteryGroup.battery1.activeIndex === index
                             || selector.batteryGroup.battery2.activeIndex === index)
            dragProxy: selector.dragProxy
        }
    }
}

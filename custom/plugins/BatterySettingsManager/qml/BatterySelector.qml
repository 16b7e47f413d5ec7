import QtQuick

import Zavolta.ScreenTools 1.0

// The module selector of the screen: a flow above the panels on a desktop, a column at the right edge on a mobile
// screen.
Loader {
    id: loader
    objectName: "batterySelector"

    property var batteryGroup: null
    property var dragProxy: null

    sourceComponent: ScreenTools.isMobile ? mobileSelector : desktopSelector

    Component {
        id: desktopSelector
        BatteryItemSelector {
            width: loader.width
            batteryGroup: loader.batteryGroup
            dragProxy: loader.dragProxy
        }
    }
    Component {
        id: mobileSelector
        BatteryItemSelectorMobile {
            height: loader.height
            batteryGroup: loader.batteryGroup
            dragProxy: loader.dragProxy
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The power management of one vehicle: the module selector and the panels of battery 1 and 2 (panel 2 hidden on
// boards with one power port). The panels are locked while either battery writes.
Item {
    id: groupPanel
    objectName: "batteryGroupPanel"

    property var batteryGroup: null
    property var controller: null
    property var vehicle: null
    property var flightController: null
    /// The vehicle's settings are being read.
    property bool loading: false

    readonly property int productID: flightController ? flightController.productID : 0
    readonly property bool secondPanel: productID !== 3 && productID !== 7
    readonly property bool mobile: ScreenTools.isMobile

    signal contentShown()

    implicitHeight: column.implicitHeight
    enabled: !loading

    ZvtPalette { id: zvtPal; colorGroupEnabled: groupPanel.enabled }

    ColumnLayout {
        id: column
        width: groupPanel.mobile ? groupPanel.width - mobileSelector.width - ScreenTools.defaultFontPixelWidth
                                 : groupPanel.width
        spacing: ScreenTools.defaultFontPixelHeight

        Label {
            objectName: "batteryGroupTitle"
            text: qsTr("Telkaro Power Management")
            color: zvtPal.text
            font.bold: true
            font.pointSize: ScreenTools.largeFontPointSize
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Drag and drop the power module to the parameter area to add or change power settings")
            color: zvtPal.text
            wrapMode: Text.WordWrap
        }

        BatterySelector {
            Layout.fillWidth: true
            visible: !groupPanel.mobile
            active: !groupPanel.mobile
            height: item ? item.implicitHeight : 0
            Layout.preferredHeight: height
            batteryGroup: groupPanel.batteryGroup
            dragProxy: dragProxy
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth
            enabled: groupPanel.batteryGroup !== null && !groupPanel.batteryGroup.running

            BatteryPanel {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                panelNumber: 1
                manager: groupPanel.batteryGroup ? groupPanel.batteryGroup.battery1 : null
                controller: groupPanel.controller
                vehicle: groupPanel.vehicle
                flightController: groupPanel.flightController
                onContentShown: groupPanel.contentShown()
            }
            BatteryPanel {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                visible: groupPanel.secondPanel
                panelNumber: 2
                manager: groupPanel.batteryGroup ? groupPanel.batteryGroup.battery2 : null
                controller: groupPanel.controller
                vehicle: groupPanel.vehicle
                flightController: groupPanel.flightController
                onContentShown: groupPanel.contentShown()
            }
        }
    }

    BatterySelector {
        id: mobileSelector
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: item ? item.width : 0
        visible: groupPanel.mobile
        active: groupPanel.mobile
        batteryGroup: groupPanel.batteryGroup
        dragProxy: dragProxy
    }

    // The copy of a module tile that follows the pointer while it is dragged.
    Image {
        id: dragProxy
        objectName: "batteryDragProxy"
        property int index: -1
        z: 100
        visible: Drag.active
        opacity: 0.8
        fillMode: Image.PreserveAspectFit
        Drag.keys: ["power_sensor"]
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
    }
}

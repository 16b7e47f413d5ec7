import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

// The ArduPilot gimbal page: one view per mount instance (at most two), in tabs when there are two.
ColumnLayout {
    id: root
    objectName: "apmGimbalSetup"
    property var vehicleComponent: null

    FactPanelController { id: controller }

    readonly property int instances: {
        var n = 0
        while (controller.parameterExists(-1, "MNT" + (n + 1) + "_TYPE")) {
            n++
        }
        return n
    }

    Label {
        visible: root.instances === 0
        text: qsTr("Gimbal settings are not available for this firmware version.")
    }
    TabBar {
        id: tabs
        visible: root.instances >= 2
        TabButton { text: qsTr("Gimbal 1") }
        TabButton { text: qsTr("Gimbal 2") }
    }
    StackLayout {
        visible: root.instances > 0
        currentIndex: tabs.currentIndex
        Layout.fillWidth: true
        Layout.fillHeight: true
        Repeater {
            model: Math.min(root.instances, 2)
            APMGimbalInstance { instance: index + 1 }
        }
    }
}

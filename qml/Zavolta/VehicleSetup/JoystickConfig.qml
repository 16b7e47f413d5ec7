import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The joystick setup page: general settings, button assignment, calibration and advanced options of the active
// joystick, one tab each. Only the calibration tab is open while a calibration runs.
Item {
    id: root
    objectName: "joystickConfig"

    property var vehicleComponent: null
    readonly property var joystick: joystickManager ? joystickManager.activeJoystick : null

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    JoystickConfigController { id: controller }

    Component.onCompleted: controller.start()

    Label {
        objectName: "joystickNone"
        anchors.centerIn: parent
        visible: root.joystick === null
        color: zvtPal.text
        text: qsTr("No joystick is connected.")
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        visible: root.joystick !== null
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            textFormat: Text.PlainText
            text: root.joystick ? qsTr("Joystick: %1").arg(root.joystick.name) : ""
            font.bold: true
            color: zvtPal.text
        }

        TabBar {
            id: tabs
            objectName: "joystickTabs"
            Layout.fillWidth: true
            // The other tabs are closed while a calibration runs.
            TabButton { objectName: "joystickTab_general"; text: qsTr("General"); enabled: !controller.calibrating; opacity: enabled ? 1 : 0.5 }
            TabButton { objectName: "joystickTab_buttons"; text: qsTr("Button Assignment"); enabled: !controller.calibrating; opacity: enabled ? 1 : 0.5 }
            TabButton { objectName: "joystickTab_calibration"; text: qsTr("Calibration") }
            TabButton { objectName: "joystickTab_advanced"; text: qsTr("Advanced"); enabled: !controller.calibrating; opacity: enabled ? 1 : 0.5 }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            JoystickConfigGeneral { controller: controller; joystick: root.joystick }
            JoystickConfigButtons { controller: controller; joystick: root.joystick }
            JoystickConfigCalibration { controller: controller; joystick: root.joystick }
            JoystickConfigAdvanced { controller: controller; joystick: root.joystick }
        }
    }
}

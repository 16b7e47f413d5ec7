import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

// The WiFi bridge summary: firmware, mode, channel, access-point name and password, UART rate.
GridLayout {
    id: root
    objectName: "esp8266Summary"
    property var vehicleComponent: null
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth * 2

    ESP8266ComponentController { id: controller }

    readonly property var modeFact: controller.parameterExists(controller.componentID, "WIFI_MODE")
                                    ? controller.getParameterFact(controller.componentID, "WIFI_MODE", false) : null
    readonly property bool apMode: !modeFact || modeFact.rawValue === 0

    Label { text: qsTr("Firmware Version:") }
    Label { textFormat: Text.PlainText; text: controller.version }
    Label { text: qsTr("WiFi Mode:") }
    Label { textFormat: Text.PlainText; text: root.apMode ? qsTr("AP Mode") : qsTr("Station Mode") }
    Label { text: qsTr("WiFi Channel:"); visible: root.apMode }
    Label {
        textFormat: Text.PlainText
        visible: root.apMode
        text: controller.parameterExists(controller.componentID, "WIFI_CHANNEL")
              ? controller.getParameterFact(controller.componentID, "WIFI_CHANNEL").valueString : ""
    }
    Label { text: qsTr("WiFi AP SSID:") }
    Label { textFormat: Text.PlainText; text: controller.wifiSSID }
    Label { text: qsTr("WiFi AP Password:") }
    Label { textFormat: Text.PlainText; text: controller.wifiPassword.replace(/./g, "*") }
    Label { text: qsTr("UART Baud Rate:") }
    Label { textFormat: Text.PlainText; text: controller.baudRates[controller.baudIndex] }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"

// The WiFi bridge page: mode, channel, access-point and station names and passwords, UART rate and UDP port,
// the bridge's restart and defaults, and its link statistics read from its status document every second.
Item {
    id: root
    objectName: "esp8266Setup"
    property var vehicleComponent: null
    // The port of the bridge's status server (its address comes from the bridge).
    property int statusPort: 80

    ESP8266ComponentController { id: controller }

    readonly property var modeFact: controller.parameterExists(controller.componentID, "WIFI_MODE")
                                    ? controller.getParameterFact(controller.componentID, "WIFI_MODE", false) : null
    readonly property bool stationMode: modeFact !== null && modeFact.rawValue === 1
    property var bridgeStatus: ({})
    property int statusErrors: 0
    property bool resetOnNextFetch: false
    /// The status read under way, if any: dropped with the page, so that its answer never reaches a page that is gone.
    property var pendingStatusRequest: null
    /// The page's ticks the read under way has been waited for: one still under way after maxStatusWaitTicks (a
    /// connection the bridge never answers) is given up, and the next tick asks again.
    property int statusWaitTicks: 0
    readonly property int maxStatusWaitTicks: 5

    function fact(name) {
        return controller.parameterExists(controller.componentID, name) ? controller.getParameterFact(controller.componentID, name) : null
    }

    function statusUrl() {
        return "http://" + controller.wifiIPAddress + (statusPort !== 80 ? ":" + statusPort : "") + "/status.json"
               + (resetOnNextFetch ? "?r=1" : "")
    }

    function dropPendingStatus() {
        if (pendingStatusRequest) {
            pendingStatusRequest.onreadystatechange = null
            pendingStatusRequest.abort()
            pendingStatusRequest = null
        }
    }

    function fetchStatus() {
        // One read at a time: a bridge slower to answer than the page asks is waited for (the reset query too).
        if (pendingStatusRequest) {
            statusWaitTicks++
            if (statusWaitTicks < maxStatusWaitTicks) {
                return
            }
            dropPendingStatus()
        }
        statusWaitTicks = 0
        var request = new XMLHttpRequest()
        var url = statusUrl()
        resetOnNextFetch = false
        request.onreadystatechange = function () {
            if (request.readyState !== XMLHttpRequest.DONE) {
                return
            }
            pendingStatusRequest = null
            var parsed = null
            if (request.status === 200) {
                try { parsed = JSON.parse(request.responseText) } catch (e) { parsed = null }
            }
            if (parsed === null || typeof parsed !== "object") {
                console.warn("Error fetching WiFi Bridge Status: " + (request.status === 200 ? "not JSON" : request.statusText))
                statusErrors++
                if (statusErrors >= 2) {
                    statusTimer.stop()
                }
                return
            }
            statusErrors = 0
            bridgeStatus = parsed
        }
        request.open("GET", url)
        pendingStatusRequest = request
        request.send()
    }

    Component.onDestruction: dropPendingStatus()

    Timer {
        id: statusTimer
        objectName: "bridgeStatusTimer"
        interval: controller.statusInterval
        repeat: true
        running: true
        onTriggered: root.fetchStatus()
    }

    Dialog {
        id: rebootDialog
        anchors.centerIn: parent
        modal: true
        title: qsTr("Reboot WiFi Bridge")
        standardButtons: Dialog.Yes | Dialog.No
        Label {
            width: root.width / 3
            wrapMode: Text.WordWrap
            text: qsTr("This will restart the WiFi Bridge so the settings you've changed can take effect. Note that you may have to change your computer WiFi settings and Zavolta link settings to match these changes. Are you sure you want to restart it?")
        }
        onAccepted: controller.reboot()
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth * 4

            GridLayout {
                Layout.alignment: Qt.AlignTop
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2

                Label { text: qsTr("ESP WiFi Bridge Settings"); font.bold: true; Layout.columnSpan: 2 }
                Label { text: qsTr("WiFi Mode") }
                ComboBox {
                    model: [qsTr("Access Point Mode"), qsTr("Station Mode")]
                    enabled: root.modeFact !== null
                    currentIndex: root.modeFact ? root.modeFact.rawValue : 0
                    onActivated: function (index) { if (root.modeFact) root.modeFact.rawValue = index }
                }
                Label { text: qsTr("WiFi Channel") }
                ComboBox {
                    model: controller.wifiChannels
                    enabled: !root.stationMode && root.fact("WIFI_CHANNEL") !== null
                    currentIndex: root.fact("WIFI_CHANNEL") ? root.fact("WIFI_CHANNEL").rawValue - 1 : 0
                    onActivated: function (index) { root.fact("WIFI_CHANNEL").rawValue = index + 1 }
                }
                Label { text: qsTr("WiFi AP SSID") }
                TextField { objectName: "bridgeSsid"; maximumLength: 16; text: controller.wifiSSID; onEditingFinished: controller.wifiSSID = text }
                Label { text: qsTr("WiFi AP Password") }
                TextField { maximumLength: 16; echoMode: TextInput.Password; text: controller.wifiPassword; onEditingFinished: controller.wifiPassword = text }
                Label { text: qsTr("WiFi STA SSID") }
                TextField { maximumLength: 16; enabled: root.stationMode; text: controller.wifiSSIDSta; onEditingFinished: controller.wifiSSIDSta = text }
                Label { text: qsTr("WiFi STA Password") }
                TextField { maximumLength: 16; enabled: root.stationMode; echoMode: TextInput.Password; text: controller.wifiPasswordSta; onEditingFinished: controller.wifiPasswordSta = text }
                Label { text: qsTr("UART Baud Rate") }
                ComboBox { model: controller.baudRates; currentIndex: controller.baudIndex; onActivated: function (index) { controller.baudIndex = index } }
                Label { text: qsTr("Zvt UDP Port") }
                FactEditor { fact: root.fact("WIFI_UDP_HPORT") }
                RowLayout {
                    Layout.columnSpan: 2
                    Button { text: qsTr("Restore Defaults"); enabled: !controller.busy; onClicked: controller.restoreDefaults() }
                    Button { objectName: "bridgeRestart"; text: qsTr("Restart WiFi Bridge"); enabled: !controller.busy; onClicked: rebootDialog.open() }
                }
            }

            GridLayout {
                Layout.alignment: Qt.AlignTop
                columns: 4
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                Label { text: qsTr("ESP WiFi Bridge Status"); font.bold: true; Layout.columnSpan: 4 }
                Label { text: "" }
                Label { text: qsTr("Bridge/Vehicle Link") }
                Label { text: qsTr("Bridge/Zvt Link") }
                Label { text: qsTr("Zvt/Bridge Link") }
                Label { text: qsTr("Messages Received") }
                Label { textFormat: Text.PlainText; text: root.bridgeStatus.vpackets !== undefined ? root.bridgeStatus.vpackets : "-" }
                Label { textFormat: Text.PlainText; text: root.bridgeStatus.gpackets !== undefined ? root.bridgeStatus.gpackets : "-" }
                Label { textFormat: Text.PlainText; text: controller.vehicle ? controller.vehicle.messagesReceived : "-" }
                Label { text: qsTr("Messages Lost") }
                Label { textFormat: Text.PlainText; text: root.bridgeStatus.vlost !== undefined ? root.bridgeStatus.vlost : "-" }
                Label { textFormat: Text.PlainText; text: root.bridgeStatus.glost !== undefined ? root.bridgeStatus.glost : "-" }
                Label { textFormat: Text.PlainText; text: controller.vehicle ? controller.vehicle.messagesLost : "-" }
                Label { text: qsTr("Messages Sent") }
                Label { textFormat: Text.PlainText; text: root.bridgeStatus.vsent !== undefined ? root.bridgeStatus.vsent : "-" }
                Label { textFormat: Text.PlainText; text: root.bridgeStatus.gsent !== undefined ? root.bridgeStatus.gsent : "-" }
                Label { textFormat: Text.PlainText; text: controller.vehicle ? controller.vehicle.messagesSent : "-" }
                Button {
                    Layout.columnSpan: 4
                    text: qsTr("Reset Counters")
                    onClicked: {
                        root.resetOnNextFetch = true
                        root.fetchStatus()
                        if (controller.vehicle) controller.vehicle.resetCounters()
                    }
                }
                Label { textFormat: Text.PlainText; Layout.columnSpan: 4; text: qsTr("Firmware Version: %1").arg(controller.version) }
            }
        }
    }
}

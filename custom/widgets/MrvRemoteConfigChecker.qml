import QtQuick
import QtQuick.Window

import Morvane.Plugins.QmlModes 1.0

// Watches the SD card that keeps the shown vehicle's settings and warns once, with the main window's banner, when
// the card is unhealthy. Set-up pages whose settings live on the vehicle place it.
Item {
    id: checker

    property var activeVehicle: null
    property bool checkOnVisible: false
    property bool affectConfiguration: true
    property var rs: null
    readonly property bool loading: !rs || rs.loading
    property bool showOnce: false
    /// The warning last shown.
    property string shownWarning: ""

    // RemoteSettings.UnknowType and RemoteSettings.Unhealthy
    readonly property int _unknown: 0
    readonly property int _unhealthy: 2

    function _manager() {
        return typeof RemoteSettingsManagerPlugin === "undefined" ? null : RemoteSettingsManagerPlugin
    }

    function _fetch() {
        var manager = _manager()
        rs = manager && activeVehicle ? manager.getRemoteSettings(activeVehicle) : null
    }

    function _showError() {
        var text = affectConfiguration
                ? qsTr("Detected SD card is unhealthy, it will affect the configurations, please check whether the SD card is damaged or not installed.")
                : qsTr("Detected SD card is unhealthy, please check whether the SD card is damaged or not installed.")
        shownWarning = text
        console.warn(text)
        var window = checker.Window.window
        if (window && typeof window.showBannerMessage === "function") {
            window.showBannerMessage(text)
        }
    }

    function check() {
        if (!rs || showOnce) {
            return
        }
        if (rs.loading && rs.healthy !== _unhealthy) {
            console.log("The SD card is loading.")
            return
        }
        if (rs.healthy === _unhealthy) {
            showOnce = true
            _showError()
        }
    }

    onActiveVehicleChanged: {
        _fetch()
        showOnce = false
        check()
    }
    onVisibleChanged: {
        if (visible && checkOnVisible) {
            check()
        } else if (!visible) {
            showOnce = false
        }
    }
    onRsChanged: {
        if (visible) {
            showOnce = false
            check()
        }
    }
    Component.onCompleted: {
        if (!rs) {
            _fetch()
        }
    }

    Connections {
        target: checker._manager()
        ignoreUnknownSignals: true
        function onRemoteSettingsAdded(vehicle, settings) {
            if (vehicle === checker.activeVehicle && !checker.rs) {
                checker.rs = settings
            }
        }
    }

    Connections {
        target: checker.rs
        ignoreUnknownSignals: true
        function onLoadCompleted(ecode) {
            if (!checker.checkOnVisible) {
                checker.check()
            }
        }
        function onHealthyChanged() {
            if (checker.rs.healthy === checker._unhealthy) {
                checker._showError()
            }
            if (checker.rs.healthy !== checker._unknown) {
                checker.showOnce = true
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The settings screen: a page list on the left, one page per visible settings group plus the link page.
Rectangle {
    id: root
    color: zvtPal.window

    readonly property var sm: Zavolta.settingsManager
    /// The pages offered: { title, group } for a settings group, { title, links: true } for the links; a page
    /// of its own names its file in source.
    readonly property var pages: {
        var all = [
            { title: qsTr("General"), group: sm.appSettings },
            { title: qsTr("Units"), group: sm.unitsSettings },
            { title: qsTr("Fly View"), group: sm.flyViewSettings },
            { title: qsTr("Plan View"), group: sm.planViewSettings },
            { title: qsTr("Flight Map"), group: sm.flightMapSettings, source: "FlightMapSettingsPage.qml" },
            { title: qsTr("Maps"), group: sm.mapsSettings },
            { title: qsTr("Offline Maps"), group: sm.offlineMapsSettings, source: "OfflineMapsPage.qml" },
            { title: qsTr("MAVLink"), group: sm.mavlinkSettings, source: "MavlinkSettingsPage.qml" },
            { title: qsTr("Auto Connect"), group: sm.autoConnectSettings },
            { title: qsTr("Video"), group: sm.videoSettings, source: "VideoSettingsPage.qml" },
            { title: qsTr("ADS-B"), group: sm.adsbVehicleManagerSettings, source: "ADSBServerSettings.qml" },
            { title: qsTr("Remote ID"), group: sm.remoteIDSettings, source: "RemoteIDSettingsPage.qml" },
            { title: qsTr("RTK"), group: sm.rtkSettings },
            { title: qsTr("Battery Indicator"), group: sm.batteryIndicatorSettings },
            { title: qsTr("Flight Modes"), group: sm.flightModeSettings },
            { title: qsTr("Gimbal"), group: sm.gimbalControllerSettings },
            { title: qsTr("Brand Image"), group: sm.brandImageSettings },
            { title: qsTr("Firmware Upgrade"), group: sm.firmwareUpgradeSettings },
            { title: qsTr("MAVLink Actions"), group: sm.mavlinkActionsSettings },
            { title: qsTr("ArduPilot Stream Rates"), group: sm.apmMavlinkStreamRateSettings },
            { title: qsTr("Log Viewer"), group: sm.logViewerSettings },
            { title: qsTr("3D View"), group: sm.viewer3DSettings }
        ]
        var shown = [{ title: qsTr("Comm Links"), links: true }]
        for (var i = 0; i < all.length; i++) {
            if (all[i].group && all[i].group.visible) {
                shown.push(all[i])
            }
        }
        // The core plug-in's own pages.
        var extra = Zavolta.corePlugin && Zavolta.corePlugin.settingsPages ? Zavolta.corePlugin.settingsPages : []
        for (var j = 0; j < extra.length; j++) {
            if (extra[j].visible) {
                shown.push({ title: extra[j].title, source: extra[j].url.toString(), plugin: true })
            }
        }
        return shown
    }
    property int currentPage: 1

    /// Opens the page with this title; false when there is none.
    function showPage(title) {
        for (var i = 0; i < pages.length; i++) {
            if (pages[i].title === title) {
                currentPage = i
                return true
            }
        }
        return false
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: pageList
            objectName: "settingsPageList"
            Layout.fillHeight: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
            clip: true
            model: root.pages
            // The list runs below the fold on small windows: a bar says so and moves it.
            ScrollBar.vertical: ScrollBar {
                objectName: "settingsPageListScrollBar"
                policy: pageList.contentHeight > pageList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                objectName: "settingsPage_" + modelData.title
                width: pageList.width
                text: modelData.title
                highlighted: index === root.currentPage
                onClicked: root.currentPage = index
            }
        }

        Rectangle { width: 1; Layout.fillHeight: true; color: zvtPal.text; opacity: 0.3 }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: ScreenTools.defaultFontPixelWidth * 2
            spacing: ScreenTools.defaultFontPixelHeight / 2

        // A plug-in's page gets its title as heading, unless it shows one of its own (ownTitle).
        Label {
            textFormat: Text.PlainText
            objectName: "settingsPageTitle"
            visible: pageLoader.page !== undefined && pageLoader.page.plugin === true && pageLoader.item !== null
                     && pageLoader.item.ownTitle !== true
            text: visible ? pageLoader.page.title : ""
            font.pointSize: ScreenTools.largeFontPointSize
            font.bold: true
            color: zvtPal.text
        }

        Loader {
            id: pageLoader
            objectName: "settingsPageLoader"
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property var page: root.pages[root.currentPage]
            source: page && page.links ? "LinksPage.qml" : (page && page.source ? page.source : "SettingsGroupPage.qml")
            onLoaded: _bind()
            onPageChanged: _bind()
            function _bind() {
                if (item && page && !page.links && page.group && "group" in item) {
                    item.group = page.group
                    item.title = page.title
                }
            }
        }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "../RemoteIdFormat.js" as Format

// The remote-ID scanner view: the tool column with one button per received aircraft, and the details of the
// active aircraft in six collapsible sections.
Popup {
    id: root
    objectName: "remoteIdScannerView"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width * 0.9 : 900, ScreenTools.defaultFontPixelWidth * 110)
    height: Math.min(parent ? parent.height * 0.9 : 700, ScreenTools.defaultFontPixelHeight * 44)
    padding: ScreenTools.defaultFontPixelWidth

    readonly property var plugin: typeof RemoteIdScanner !== "undefined" ? RemoteIdScanner : null
    readonly property var manager: plugin ? plugin.openDroneIDMgr : null
    readonly property var settings: plugin ? plugin.settings : null
    readonly property var records: manager ? manager.openDroneIDList : null
    readonly property int activeIndex: manager ? manager.activeOpenDroneIDIndex : -1
    // Re-read when the list changes, since the index may stay while the record behind it goes.
    readonly property var active: records && activeIndex >= 0 && activeIndex < records.count ? records.get(activeIndex) : null
    readonly property alias tools: tools
    readonly property string transports: active ? active.transportType : ""
    readonly property bool isChinese: active !== null && active.system.isChinese
    readonly property bool selfEmergency: active !== null
                                          && active.selfID.descriptionTypeInt === SelfID.Emergency

    function _text(message, name, decimals, unit) {
        return active ? Format.valueText(message, name, decimals, unit) : Format.notAvailable
    }
    function _distanceHeader(distance) {
        return qsTr("distance to me ") + Format.truncated(distance, 1) + qsTr("meter")
    }

    onOpened: {
        if (settings && manager && settings.startTiming === RemoteIdScannerSettings.ScannerTiming_EnterView) {
            manager.start()
        }
    }
    onClosed: {
        if (settings && manager && settings.stopTiming === RemoteIdScannerSettings.ScannerTiming_ExitView) {
            manager.stop()
        }
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    background: Rectangle {
        color: zvtPal.window
        border.color: zvtPal.buttonBorder
        radius: 4
    }

    RowLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelWidth

        RemoteIdScannerTools {
            id: tools
            Layout.fillHeight: true
            Layout.preferredWidth: columnWidth
            Layout.maximumWidth: columnWidth
            manager: root.manager
            settings: root.settings
        }

        Rectangle { width: 1; Layout.fillHeight: true; color: zvtPal.text; opacity: 0.3 }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: sections.implicitHeight
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: sections
                width: parent.width
                spacing: ScreenTools.defaultFontPixelHeight / 2

                // What stops a scanner (no Wi-Fi adapter): said here, each once, rather than over every screen.
                Label {
                    objectName: "ridScanErrors"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: root.manager ? root.manager.scanErrors.join("\n") : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: zvtPal.text
                    font.bold: true
                }

                RemoteIdSection {
                    objectName: "ridSectionVehicleId"
                    Layout.fillWidth: true
                    title: qsTr("Vehicle ID")
                    expanded: root.settings ? root.settings.uasIdExpanded : true
                    onToggleRequested: function(expanded) { if (root.settings) root.settings.uasIdExpanded = expanded }

                    RemoteIdValueRow { label: qsTr("UAS ID"); value: root._text(root.active ? root.active.basicID : null, "uasID") }
                    RemoteIdValueRow { label: qsTr("ID type"); value: root._text(root.active ? root.active.basicID : null, "idType") }
                    RemoteIdValueRow {
                        visible: !root.isChinese
                        label: qsTr("UA type")
                        value: root._text(root.active ? root.active.basicID : null, "uaType")
                    }
                    RemoteIdValueRow {
                        visible: root.isChinese
                        label: qsTr("Registration Marks")
                        value: root._text(root.active ? root.active.operatorID : null, "id")
                    }
                    RemoteIdValueRow {
                        visible: !root.isChinese
                        label: qsTr("UAS ID 2")
                        value: root._text(root.active ? root.active.basicID2 : null, "uasID")
                    }
                    RemoteIdValueRow {
                        visible: !root.isChinese
                        label: qsTr("ID type 2")
                        value: root._text(root.active ? root.active.basicID2 : null, "idType")
                    }
                    RemoteIdValueRow {
                        visible: !root.isChinese
                        label: qsTr("UA type 2")
                        value: root._text(root.active ? root.active.basicID2 : null, "uaType")
                    }
                }

                RemoteIdSection {
                    objectName: "ridSectionLocation"
                    Layout.fillWidth: true
                    title: qsTr("Vehicle location")
                    expanded: root.settings ? root.settings.uasLocationExpanded : true
                    onToggleRequested: function(expanded) { if (root.settings) root.settings.uasLocationExpanded = expanded }
                    headerContent: Label {
                        textFormat: Text.PlainText
                        objectName: "ridVehicleDistance"
                        visible: root.active !== null && root.active.location.distance >= 0
                        text: root.active ? root._distanceHeader(root.active.location.distance) : ""
                        color: zvtPal.text
                    }

                    RemoteIdValueRow { label: qsTr("Latitude"); value: root._text(root.active ? root.active.location : null, "latitude", 7) }
                    RemoteIdValueRow { label: qsTr("Longitude"); value: root._text(root.active ? root.active.location : null, "longitude", 7) }
                    RemoteIdValueRow { label: qsTr("Status"); value: root._text(root.active ? root.active.location : null, "status") }
                    RemoteIdValueRow {
                        label: qsTr("Relative altitude")
                        value: root._text(root.active ? root.active.location : null, "height", 1, qsTr("meter"))
                    }
                    RemoteIdValueRow {
                        label: qsTr("Heading")
                        value: root._text(root.active ? root.active.location : null, "direction", 1, "°")
                    }
                    RemoteIdValueRow {
                        label: qsTr("Altitude")
                        value: root._text(root.active ? root.active.location : null, "altitudeGeodetic", 1, qsTr("meter"))
                    }
                }

                RemoteIdSection {
                    objectName: "ridSectionOperator"
                    Layout.fillWidth: true
                    title: qsTr("Operator location")
                    expanded: root.settings ? root.settings.operatorExpanded : true
                    onToggleRequested: function(expanded) { if (root.settings) root.settings.operatorExpanded = expanded }
                    headerContent: Label {
                        textFormat: Text.PlainText
                        objectName: "ridOperatorDistance"
                        visible: root.active !== null && root.active.system.distance >= 0
                        text: root.active ? root._distanceHeader(root.active.system.distance) : ""
                        color: zvtPal.text
                    }

                    RemoteIdValueRow { label: qsTr("Latitude"); value: root._text(root.active ? root.active.system : null, "operatorLatitude", 7) }
                    RemoteIdValueRow { label: qsTr("Longitude"); value: root._text(root.active ? root.active.system : null, "operatorLongitude", 7) }
                    RemoteIdValueRow { label: qsTr("Location type"); value: root._text(root.active ? root.active.system : null, "operatorLocType") }
                    RemoteIdValueRow {
                        label: qsTr("Height")
                        value: root.active && root.active.system.operatorAltitudeGeo > -1000
                               ? root._text(root.active.system, "operatorAltitudeGeo", 1, qsTr("meter")) : Format.notAvailable
                    }
                    RemoteIdValueRow {
                        visible: !root.isChinese
                        label: qsTr("Operator ID")
                        value: root._text(root.active ? root.active.operatorID : null, "id")
                    }
                }

                RemoteIdSection {
                    objectName: "ridSectionSelf"
                    Layout.fillWidth: true
                    visible: !root.isChinese
                    title: qsTr("Self")
                    expanded: root.settings ? root.settings.selfExpanded : true
                    onToggleRequested: function(expanded) { if (root.settings) root.settings.selfExpanded = expanded }
                    headerContent: [
                        Image {
                            objectName: "ridSelfWarning"
                            visible: root.selfEmergency
                            source: "qrc:/Plugins/RemoteIdScanner/img/image_warning.png"
                            sourceSize.height: ScreenTools.defaultFontPixelHeight
                            fillMode: Image.PreserveAspectFit
                        },
                        Label {
                            objectName: "ridSelfDescriptionType"
                            visible: root.selfEmergency
                            text: root.active ? root.active.selfID.descriptionType : ""
                            color: "red"
                        }
                    ]

                    RemoteIdValueRow { label: qsTr("Description"); value: root._text(root.active ? root.active.selfID : null, "description") }
                }

                RemoteIdSection {
                    objectName: "ridSectionType"
                    Layout.fillWidth: true
                    title: qsTr("Vehicle type")
                    expanded: root.settings ? root.settings.uasTypeExpanded : true
                    onToggleRequested: function(expanded) { if (root.settings) root.settings.uasTypeExpanded = expanded }

                    RemoteIdValueRow { label: qsTr("ClassificationType"); value: root._text(root.active ? root.active.system : null, "classificationType") }
                    RemoteIdValueRow { label: qsTr("Category"); value: root._text(root.active ? root.active.system : null, "category") }
                    RemoteIdValueRow { label: qsTr("Class"); value: root._text(root.active ? root.active.system : null, "classValue") }
                }

                RemoteIdSection {
                    objectName: "ridSectionOther"
                    Layout.fillWidth: true
                    title: qsTr("Other info")
                    expanded: root.settings ? root.settings.otherInfoExpanded : true
                    onToggleRequested: function(expanded) { if (root.settings) root.settings.otherInfoExpanded = expanded }

                    RemoteIdValueRow {
                        label: qsTr("First discovery")
                        value: Format.clockText(root.active ? root.active.firstUpdateTime : 0)
                    }
                    RemoteIdValueRow { label: qsTr("Last seen"); value: root._text(root.active, "lastSeen") }
                    RemoteIdValueRow {
                        label: qsTr("Kept for")
                        value: qsTr("%1 min after last seen").arg(root.manager ? root.manager.expireMinutes : 0)
                    }
                    RemoteIdValueRow {
                        visible: root.transports.indexOf("BT") >= 0
                        label: qsTr("Bluetooth")
                        value: root._text(root.active, "bssidBT")
                    }
                    RemoteIdValueRow {
                        visible: root.transports.indexOf("WiFi") >= 0 && root.transports.indexOf("Beacon") >= 0
                        label: qsTr("WiFi Beacon")
                        value: root._text(root.active, "bssidWiFiBeacon")
                    }
                    RemoteIdValueRow {
                        visible: root.transports.indexOf("WiFi") >= 0 && root.transports.indexOf("NaN") >= 0
                        label: qsTr("WiFi NaN")
                        value: root._text(root.active, "bssidWiFiNaN")
                    }
                }
            }
        }
    }
}

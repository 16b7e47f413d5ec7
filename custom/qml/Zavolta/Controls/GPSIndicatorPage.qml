import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/Controls"
import "qrc:/qml/Zavolta/FactControls"
import "qrc:/qml/Zavolta/AppSettings"

// The edition's GPS panel. Collapsed: the vehicle's receivers, the RTK base station while it runs and the network
// RTK mount while one is active. Expanded: the vehicle's positioning modules and the settings of either the RTK base
// station or the network RTK client with its mount button. Without the network RTK plug-in only the base station's
// parts are there.
ColumnLayout {
    id: root
    objectName: "gpsIndicatorPage"
    spacing: ScreenTools.defaultFontPixelHeight / 2

    /// The vehicle's first GPS facts, or null (given by the core's indicators).
    property var gps: null
    property bool expanded: false
    /// The network RTK settings are shown rather than the base station's.
    property bool corsSelected: false

    /// Asks the indicator to close the panel.
    signal closeRequested()

    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property var gps2: vehicle && vehicle.gps2 && vehicle.gps2.telemetryAvailable ? vehicle.gps2 : null
    readonly property var rtk: Zavolta.gpsRtk
    readonly property bool rtkConnected: rtk !== null && rtk.connected.rawValue === true
    readonly property var rtkSettings: Zavolta.settingsManager ? Zavolta.settingsManager.rtkSettings : null

    readonly property var networkRtk: typeof NetworkRTKPlugin !== "undefined" ? NetworkRTKPlugin : null
    readonly property var ntrip: networkRtk ? networkRtk.ntrip : null
    readonly property var ntripSettings: networkRtk ? networkRtk.ntripSettings : null
    readonly property bool ntripConnected: ntrip !== null && ntrip.connected
    // The stream states of the mount: NoneState 0, ConnectingState 1, TransmitFailure 3, ReconnectingState 4,
    // DisconnectedState 6.
    readonly property int connectionState: ntrip ? ntrip.connectionState : 0
    readonly property bool settingsEditable: connectionState === 0 || connectionState === 6
    readonly property bool mountBusy: connectionState === 1 || connectionState === 3 || connectionState === 4
    readonly property var sourceTable: ntrip ? ntrip.sourceTable : []
    readonly property var currentEntry: ntrip && ntrip.currentSource >= 0 && ntrip.currentSource < sourceTable.length
                                        ? sourceTable[ntrip.currentSource] : null
    readonly property string fixedMountPoint: ntripSettings ? ntripSettings.ntripFixedMountPoint.valueString : ""

    /// The product names of the vehicle's configured positioning modules, "Unknown" without one.
    readonly property string moduleNames: {
        var manager = typeof GPSSettingsManagerPlugin !== "undefined" ? GPSSettingsManagerPlugin : null
        var settings = manager && vehicle ? manager.getGPSSettings(vehicle) : null
        if (!settings) {
            return qsTr("Unknown")
        }
        // Read again whenever either slot's choice changes.
        void settings.gps1.currentIndex
        void settings.gps2.currentIndex
        return settings.productNames()
    }

    function coordinateText(value) {
        return isNaN(value) ? "" : value.toFixed(7)
    }

    function bandwidthText(value) {
        return (Math.floor(value * 1000) / 1000).toFixed(3) + " kb/s"
    }

    function openPositionSetup() {
        var plugin = vehicle ? vehicle.autopilotPlugin : null
        // 5: the well-known GPS page.
        var component = plugin ? plugin.findKnownVehicleComponent(5) : null
        var window = Window.window
        if (window && typeof window.showVehicleSetupComponent === "function") {
            window.showVehicleSetupComponent(component)
        }
        // Last: closing the panel unloads this page.
        closeRequested()
    }

    onExpandedChanged: {
        if (expanded) {
            corsSelected = !rtkConnected && ntripSettings !== null
                           && (ntripConnected || ntripSettings.ntripIsCurrentSettings.rawValue === true)
        }
    }

    ZvtPalette { id: zvtPal }

    RowLayout {
        spacing: ScreenTools.defaultFontPixelWidth * 2

        GPSStatusSection {
            Layout.alignment: Qt.AlignTop
            gps: root.gps
            title: root.gps2 ? qsTr("Vehicle GPS Status") : ""
        }
        GPSStatusSection {
            objectName: "gps2Status"
            Layout.alignment: Qt.AlignTop
            gps: root.gps2
            title: qsTr("Vehicle GPS2 Status")
        }
        RTKBaseStatusSection {
            Layout.alignment: Qt.AlignTop
        }

        ColumnLayout {
            objectName: "crosRtkStatus"
            Layout.alignment: Qt.AlignTop
            visible: root.ntripConnected

            Label { text: qsTr("CROS RTK Status"); font.bold: true; color: zvtPal.text }
            GridLayout {
                columns: 2
                Label { text: qsTr("Mount Point"); color: zvtPal.text }
                Label {
                    textFormat: Text.PlainText
                    objectName: "ntripStatusMountPoint"
                    text: root.currentEntry ? root.currentEntry.mountPoint : root.fixedMountPoint
                    color: zvtPal.text
                }
                Label { text: qsTr("GNSS"); color: zvtPal.text }
                Label {
                    textFormat: Text.PlainText
                    objectName: "ntripStatusGnss"
                    text: root.currentEntry ? root.currentEntry.navigationSatelliteSystem : ""
                    color: zvtPal.text
                }
                Label { text: qsTr("Format"); color: zvtPal.text }
                Label {
                    textFormat: Text.PlainText
                    objectName: "ntripStatusFormat"
                    text: root.currentEntry ? root.currentEntry.dataFormat : ""
                    color: zvtPal.text
                }
                Label { text: qsTr("Bandwidth"); color: zvtPal.text }
                Label {
                    textFormat: Text.PlainText
                    objectName: "ntripStatusBandwidth"
                    text: root.ntrip ? root.bandwidthText(root.ntrip.bandwidth) : ""
                    color: zvtPal.text
                }
                Label {
                    textFormat: Text.PlainText
                    text: root.rtkSettings ? root.rtkSettings.fixedBasePositionLatitude.shortDescription : ""
                    color: zvtPal.text
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "ntripStatusLatitude"
                    text: root.ntrip ? root.coordinateText(root.ntrip.baseCoordinate.latitude) : ""
                    color: zvtPal.text
                }
                Label {
                    textFormat: Text.PlainText
                    text: root.rtkSettings ? root.rtkSettings.fixedBasePositionLongitude.shortDescription : ""
                    color: zvtPal.text
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "ntripStatusLongitude"
                    text: root.ntrip ? root.coordinateText(root.ntrip.baseCoordinate.longitude) : ""
                    color: zvtPal.text
                }
                Label {
                    textFormat: Text.PlainText
                    text: root.rtkSettings ? root.rtkSettings.fixedBasePositionAltitude.shortDescription : ""
                    color: zvtPal.text
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "ntripStatusAltitude"
                    text: root.ntrip ? root.coordinateText(root.ntrip.baseCoordinate.altitude) : ""
                    color: zvtPal.text
                }
            }
        }

        ToolButton {
            objectName: "gpsPageExpand"
            Layout.alignment: Qt.AlignTop
            text: root.expanded ? "\u25B2" : "\u25BC"
            onClicked: root.expanded = !root.expanded
        }
    }

    ColumnLayout {
        objectName: "gpsPageExpanded"
        visible: root.expanded
        spacing: ScreenTools.defaultFontPixelHeight / 2

        RowLayout {
            Label { text: qsTr("Positioning Module:"); color: zvtPal.text }
            Label { textFormat: Text.PlainText; objectName: "positioningModules"; text: root.moduleNames; color: zvtPal.text }
            Button {
                objectName: "positioningSetup"
                text: qsTr("Setup")
                enabled: root.vehicle !== null
                onClicked: root.openPositionSetup()
            }
        }

        RowLayout {
            RadioButton {
                objectName: "rtkGpsChoice"
                text: qsTr("RTK GPS")
                checked: !root.corsSelected
                onClicked: {
                    root.corsSelected = false
                    if (root.ntripSettings) {
                        root.ntripSettings.ntripIsCurrentSettings.rawValue = false
                    }
                }
            }
            RadioButton {
                objectName: "corsRtkChoice"
                visible: root.networkRtk !== null
                text: qsTr("CORS RTK")
                checked: root.corsSelected
                onClicked: {
                    root.corsSelected = true
                    root.ntripSettings.ntripIsCurrentSettings.rawValue = true
                }
            }
        }

        ColumnLayout {
            objectName: "rtkGpsSettings"
            visible: !root.corsSelected
            Label { text: qsTr("RTK GPS Settings"); font.bold: true; color: zvtPal.text }
            SettingsFactList { group: root.rtkSettings }
        }

        Loader {
            active: root.corsSelected && root.ntrip !== null && root.ntripSettings !== null
            visible: active
            sourceComponent: corsSettings
        }
    }

    Component {
        id: corsSettings

        ColumnLayout {
            objectName: "corsRtkSettings"
            readonly property var settings: root.ntripSettings
            property bool extraShown: false

            Label { text: qsTr("CORS RTK Settings"); font.bold: true; color: zvtPal.text }

            GridLayout {
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2

                Label { visible: settings.ntripServerAutoConnect.visible; text: qsTr("AutoConnect"); color: zvtPal.text }
                Switch {
                    objectName: "ntripAutoConnect"
                    visible: settings.ntripServerAutoConnect.visible
                    checked: settings.ntripServerAutoConnect.rawValue === true
                    onClicked: settings.ntripServerAutoConnect.rawValue = checked
                }

                Label { visible: settings.ntripServerWithSecure.visible; text: qsTr("Proto"); color: zvtPal.text }
                ComboBox {
                    objectName: "ntripProto"
                    visible: settings.ntripServerWithSecure.visible
                    enabled: root.settingsEditable
                    model: ["ntrip", "ntrips"]
                    currentIndex: settings.ntripServerWithSecure.rawValue === true ? 1 : 0
                    onActivated: function(index) { settings.ntripServerWithSecure.rawValue = index === 1 }
                }

                Label { visible: settings.ntripServerHostAddress.visible; text: qsTr("Host"); color: zvtPal.text }
                FactEditor {
                    visible: settings.ntripServerHostAddress.visible
                    enabled: root.settingsEditable
                    fact: settings.ntripServerHostAddress
                }

                Label { visible: settings.ntripServerPort.visible; text: qsTr("Port"); color: zvtPal.text }
                FactEditor {
                    visible: settings.ntripServerPort.visible
                    enabled: root.settingsEditable
                    fact: settings.ntripServerPort
                }

                Label { visible: settings.ntripFixedMountPoint.visible; text: qsTr("Mount Point"); color: zvtPal.text }
                RowLayout {
                    visible: settings.ntripFixedMountPoint.visible
                    FactEditor {
                        visible: root.sourceTable.length === 0
                        enabled: root.settingsEditable
                        fact: settings.ntripFixedMountPoint
                    }
                    PlainComboBox {
                        objectName: "ntripMountPointList"
                        visible: root.sourceTable.length > 0
                        enabled: root.settingsEditable
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                        model: root.sourceTable.map(function(source) { return source.mountPoint })
                        currentIndex: root.ntrip.currentSource
                        onActivated: function(index) { root.ntrip.currentSource = index }
                    }
                    BusyIndicator {
                        objectName: "ntripSourceTableBusy"
                        visible: running
                        running: root.ntrip.sourceTableLoading
                        Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 1.5
                        Layout.preferredWidth: Layout.preferredHeight
                    }
                    Button {
                        objectName: "ntripGet"
                        text: qsTr("Get")
                        enabled: root.settingsEditable
                        onClicked: root.ntrip.getMountPointList()
                    }
                }

                Label { visible: settings.ntripUsername.visible; text: qsTr("Username"); color: zvtPal.text }
                FactEditor {
                    visible: settings.ntripUsername.visible
                    enabled: root.settingsEditable
                    fact: settings.ntripUsername
                }

                Label { text: qsTr("Password"); color: zvtPal.text }
                TextField {
                    objectName: "ntripPassword"
                    enabled: root.settingsEditable
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                    echoMode: TextInput.Password
                    text: settings.ntripPassword
                    onEditingFinished: settings.ntripPassword = text
                }
            }

            Label {
                objectName: "ntripExtraParams"
                text: qsTr("Extra Params")
                color: zvtPal.colorBlue
                font.underline: true
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: extraShown = !extraShown }
            }

            GridLayout {
                objectName: "ntripExtraSettings"
                visible: extraShown
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2

                Label { visible: settings.ntripConnectTimeout.visible; text: qsTr("Connect Timeout"); color: zvtPal.text }
                FactEditor {
                    visible: settings.ntripConnectTimeout.visible
                    enabled: root.settingsEditable
                    fact: settings.ntripConnectTimeout
                }
                Label { visible: settings.ntripReadTimeout.visible; text: qsTr("Read Timeout"); color: zvtPal.text }
                FactEditor {
                    visible: settings.ntripReadTimeout.visible
                    enabled: root.settingsEditable
                    fact: settings.ntripReadTimeout
                }
                Label { visible: settings.ntripNMEAUpdateInterval.visible; text: qsTr("NMEA Interval"); color: zvtPal.text }
                FactEditor {
                    visible: settings.ntripNMEAUpdateInterval.visible
                    enabled: root.settingsEditable
                    fact: settings.ntripNMEAUpdateInterval
                }
                Label { visible: settings.ntripWhitelist.visible; text: qsTr("Msg WhiteList"); color: zvtPal.text }
                FactEditor {
                    visible: settings.ntripWhitelist.visible
                    enabled: root.settingsEditable
                    fact: settings.ntripWhitelist
                }
                Label { textFormat: Text.PlainText; visible: settings.ntripUseDeviceGPS.visible; text: settings.ntripUseDeviceGPS.shortDescription; color: zvtPal.text }
                ComboBox {
                    objectName: "ntripPositionSource"
                    visible: settings.ntripUseDeviceGPS.visible
                    enabled: root.settingsEditable
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                    model: [qsTr("Use ActiveVehicle Home Position"), qsTr("Use Device Position")]
                    currentIndex: settings.ntripUseDeviceGPS.rawValue === true ? 1 : 0
                    onActivated: function(index) { settings.ntripUseDeviceGPS.rawValue = index === 1 }
                }
                Item { visible: settings.ntripSaveAsFile.visible; width: 1; height: 1 }
                CheckBox {
                    objectName: "ntripSaveAsFile"
                    visible: settings.ntripSaveAsFile.visible
                    enabled: root.settingsEditable
                    text: qsTr("Save RTCM to file")
                    checked: settings.ntripSaveAsFile.rawValue === true
                    onClicked: settings.ntripSaveAsFile.rawValue = checked
                }
            }

            Item {
                objectName: "ntripMountArea"
                implicitWidth: mountButton.implicitWidth
                implicitHeight: mountButton.implicitHeight

                ToolTip {
                    objectName: "ntripMountTip"
                    visible: root.ntrip.rtkGpsConnected && mountHover.containsMouse
                    text: qsTr("The RTK positioning device has been connected. The CORS RTK cannot be mounted.")
                }

                Button {
                    id: mountButton
                    objectName: "ntripMount"
                    anchors.fill: parent
                    text: root.ntripConnected ? qsTr("Unmount") : qsTr("Mount")
                    enabled: (root.sourceTable.length > 0 || root.fixedMountPoint !== "") && !root.ntrip.rtkGpsConnected
                    onClicked: root.ntripConnected ? root.ntrip.disconnectFrom() : root.ntrip.connectTo()
                }
                // A disabled button takes no hover: an area over it watches the mouse and lets presses through.
                MouseArea {
                    id: mountHover
                    objectName: "ntripMountHover"
                    anchors.fill: mountButton
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }
                BusyIndicator {
                    objectName: "ntripMountBusy"
                    anchors.left: mountButton.right
                    anchors.verticalCenter: mountButton.verticalCenter
                    height: mountButton.height
                    width: height
                    visible: running
                    running: root.mountBusy
                }
            }
        }
    }
}

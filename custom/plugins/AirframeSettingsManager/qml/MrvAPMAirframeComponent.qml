import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0
import Custom.Widgets 1.0

// The Frame page of ArduPilot vehicles: the QuadPlane page for planes (Q_ENABLE exists), the frame class page
// for multicopters, rovers and boats; above either the reminder to reboot after a frame change.
Item {
    id: root
    objectName: "mrvAirframeSetup"
    property var vehicleComponent: null

    MrvAPMAirframeComponentController { id: airframeController; objectName: "mrvAirframeController" }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    /// Chosen once, when the page is made.
    readonly property bool quadPlane: _quadPlane
    property bool _quadPlane: false
    property var airframeSettings: null
    readonly property bool showRebootTip: airframeSettings !== null
                                          && (airframeSettings.settingsStatus & AirframeSettingsStatus.RebootTipStatusBitMask) !== 0
                                          && airframeSettings.checkRebootFinished

    Component.onCompleted: {
        _quadPlane = airframeController.parameterExists(-1, "Q_ENABLE")
        var vehicle = Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
        if (typeof AirframeSettingsManagerPlugin !== "undefined" && AirframeSettingsManagerPlugin && vehicle) {
            airframeSettings = AirframeSettingsManagerPlugin.airframeSettings(vehicle)
        }
        body.sourceComponent = _quadPlane ? quadPlaneBody : frameClassBody
    }

    MrvRemoteConfigChecker {
        id: remoteConfigChecker
        activeVehicle: airframeController.vehicle
        checkOnVisible: false
        affectConfiguration: false
        Component.onCompleted: check()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            textFormat: Text.PlainText
            objectName: "airframeRebootTip"
            Layout.alignment: Qt.AlignHCenter
            visible: root.showRebootTip
            text: root.airframeSettings ? root.airframeSettings.rebootTipMsg : ""
            color: "red"
            font.pointSize: ScreenTools.mediumFontPointSize
        }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            Loader {
                id: body
                width: scroll.availableWidth
            }
        }
    }

    Component {
        id: frameClassBody
        MrvFrameClassPage {
            controller: airframeController
            zvtPalette: zvtPal
        }
    }

    Component {
        id: quadPlaneBody
        MrvQuadPlanePage {
            controller: airframeController
            zvtPalette: zvtPal
            airframeSettings: root.airframeSettings
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The gimbal indicator: the active gimbal's pitch and azimuth (or yaw relative to the vehicle); its panel lists
// each gimbal's attitude, who commands it, and centres, retracts and locks the yaw of the active one. Answers
// a command refused because another station has the gimbal with the question whether to take it.
ToolbarIndicator {
    id: root
    objectName: "gimbalIndicator"

    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property var controller: vehicle ? vehicle.gimbalController : null
    readonly property var gimbal: controller ? controller.activeGimbal : null
    readonly property var settings: Zavolta.settingsManager ? Zavolta.settingsManager.gimbalControllerSettings : null
    readonly property bool showAzimuth: settings === null || settings.toolbarIndicatorShowAzimuth.rawValue === true
    readonly property bool showAcquireRelease: settings !== null && settings.toolbarIndicatorShowAcquireReleaseControl.rawValue === true

    /// An angle of a gimbal fact in whole degrees, "--" while unknown.
    function degrees(fact) {
        var value = fact ? Number(fact.rawValue) : NaN
        return isFinite(value) ? Math.round(value) + "°" : "--"
    }
    function attitudeText(g) {
        return g ? (showAzimuth ? qsTr("P %1 Az %2") : qsTr("P %1 Y %2"))
                   .arg(degrees(g.absolutePitch)).arg(degrees(showAzimuth ? g.absoluteYaw : g.bodyYaw)) : ""
    }
    function controlText(g) {
        return !g ? "" : g.gimbalHaveControl ? qsTr("This station has control")
                        : g.gimbalOthersHaveControl ? qsTr("Another station has control") : qsTr("Nobody has control")
    }

    visible: controller !== null && controller.gimbals.count > 0
    text: attitudeText(gimbal)

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    panel: Component {
        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight / 2

            Label { text: qsTr("Gimbal"); font.bold: true; color: zvtPal.text }

            Repeater {
                model: root.controller ? root.controller.gimbals : null
                delegate: RadioButton {
                    required property var object
                    objectName: "gimbalRow_" + object.deviceId.rawValue
                    text: qsTr("Gimbal %1: %2").arg(object.deviceId.rawValue).arg(root.attitudeText(object))
                    checked: object === root.gimbal
                    onClicked: root.controller.activeGimbal = object
                }
            }

            Label {
                textFormat: Text.PlainText
                objectName: "gimbalControlOwner"
                text: root.controlText(root.gimbal)
                color: root.gimbal && root.gimbal.gimbalOthersHaveControl ? zvtPal.colorRed : zvtPal.text
            }

            RowLayout {
                visible: root.showAcquireRelease
                Button {
                    objectName: "gimbalAcquire"
                    text: qsTr("Acquire Control")
                    enabled: root.gimbal !== null && !root.gimbal.gimbalHaveControl
                    onClicked: root.controller.acquireGimbalControl()
                }
                Button {
                    objectName: "gimbalRelease"
                    text: qsTr("Release Control")
                    enabled: root.gimbal !== null && root.gimbal.gimbalHaveControl
                    onClicked: root.controller.releaseGimbalControl()
                }
            }

            RowLayout {
                Button {
                    objectName: "gimbalCenter"
                    text: qsTr("Center")
                    enabled: root.gimbal !== null
                    onClicked: root.controller.centerGimbal()
                }
                Button {
                    objectName: "gimbalRetract"
                    visible: root.gimbal !== null && root.gimbal.supportsRetract
                    text: root.gimbal && root.gimbal.retracted ? qsTr("Deploy") : qsTr("Retract")
                    onClicked: root.controller.setGimbalRetract(!root.gimbal.retracted)
                }
                Button {
                    objectName: "gimbalYawLock"
                    visible: root.gimbal !== null && root.gimbal.supportsYawLock
                    text: root.gimbal && root.gimbal.yawLock ? qsTr("Yaw Follow") : qsTr("Yaw Lock")
                    onClicked: root.controller.setGimbalYawLock(!root.gimbal.yawLock)
                }
            }

            GimbalIndicatorExtras {
                Layout.fillWidth: true
            }
        }
    }

    Connections {
        target: root.controller
        function onShowAcquireGimbalControlPopup() {
            if (!acquireControlDialog.opened) {
                acquireControlDialog.open()
            }
        }
    }

    Dialog {
        id: acquireControlDialog
        objectName: "acquireGimbalControlDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Request Gimbal Control?")
        Label {
            objectName: "acquireGimbalControlText"
            text: qsTr("Command not sent. Another user has control of the gimbal.")
        }
        footer: DialogButtonBox {
            Button { objectName: "acquireGimbalControlYes"; text: qsTr("Yes"); DialogButtonBox.buttonRole: DialogButtonBox.YesRole }
            Button { objectName: "acquireGimbalControlNo"; text: qsTr("No"); DialogButtonBox.buttonRole: DialogButtonBox.NoRole }
        }
        onAccepted: if (root.controller) root.controller.acquireGimbalControl()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The "Limit" settings page: the no-fly-zone switches, the global height limit and, revealed by a hidden
// gesture, the authorised areas.
Flickable {
    id: root
    objectName: "noFlyZoneSetup"
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + ScreenTools.defaultFontPixelHeight * 2

    readonly property var manager: typeof NoFlyZone !== "undefined" ? NoFlyZone : null
    readonly property var zoneSettings: manager ? manager.noFlyZoneSettings : null
    readonly property bool heightChecked: zoneSettings !== null
                                          && (zoneSettings.enabledOverGlobalMaxHeightWarningInFly
                                              || zoneSettings.enabledOverGlobalMaxHeightWarningInMission)
    property int _presses: 0

    function toggleLicenseZoneSettings() {
        if (zoneSettings) {
            zoneSettings.visibleLicenseZoneSettings = !zoneSettings.visibleLicenseZoneSettings
        }
    }

    onVisibleChanged: if (!visible && zoneSettings) zoneSettings.visibleLicenseZoneSettings = false

    Shortcut {
        sequence: "Ctrl+Meta+Alt+L"
        context: Qt.ApplicationShortcut
        onActivated: root.toggleLicenseZoneSettings()
    }
    Timer {
        id: pressTimer
        interval: 1000
        onTriggered: root._presses = 0
    }
    // Six presses on the page, each within a second of the one before.
    MouseArea {
        objectName: "noFlyZoneSetupBackground"
        width: root.contentWidth
        height: Math.max(root.contentHeight, root.height)
        acceptedButtons: Qt.LeftButton
        onPressed: {
            root._presses += 1
            pressTimer.restart()
            if (root._presses >= 6) {
                root._presses = 0
                root.toggleLicenseZoneSettings()
            }
        }
    }

    ColumnLayout {
        id: column
        x: ScreenTools.defaultFontPixelWidth
        y: ScreenTools.defaultFontPixelHeight
        width: root.width - ScreenTools.defaultFontPixelWidth * 2
        spacing: ScreenTools.defaultFontPixelHeight
        enabled: root.zoneSettings !== null

        GroupBox {
            Layout.fillWidth: true
            title: root.zoneSettings && root.zoneSettings.supportLimitHieght ? qsTr("No-Fly zone/Limit height zone") : qsTr("No-Fly zone")
            ColumnLayout {
                anchors.fill: parent
                Switch {
                    objectName: "enabledForNoFly"
                    text: qsTr("No-Fly zone")
                    checked: root.zoneSettings ? root.zoneSettings.enabledForNoFly : false
                    onToggled: root.zoneSettings.enabledForNoFly = checked
                }
                CheckBox {
                    objectName: "notControlForNoFly"
                    text: qsTr("Not control(Only show zone)")
                    enabled: root.zoneSettings && root.zoneSettings.enabledForNoFly
                    checked: root.zoneSettings ? !root.zoneSettings.enabledControlForNoFly : false
                    onToggled: root.zoneSettings.enabledControlForNoFly = !checked
                }
                CheckBox {
                    objectName: "enabledWarningForNoFly"
                    text: qsTr("Entry warning")
                    enabled: root.zoneSettings && root.zoneSettings.enabledForNoFly && root.zoneSettings.enabledControlForNoFly
                    checked: root.zoneSettings ? root.zoneSettings.enabledWarningForNoFly : false
                    onToggled: root.zoneSettings.enabledWarningForNoFly = checked
                }
                CheckBox {
                    objectName: "noArmingForNoFly"
                    text: qsTr("No Arming")
                    enabled: root.zoneSettings && root.zoneSettings.enabledForNoFly && root.zoneSettings.enabledControlForNoFly
                    checked: root.zoneSettings ? !root.zoneSettings.enabledArmdForNoFly : false
                    onToggled: root.zoneSettings.enabledArmdForNoFly = !checked
                }
                CheckBox {
                    objectName: "noPathCrossingForNoFly"
                    text: qsTr("No Path Crossing")
                    enabled: root.zoneSettings && root.zoneSettings.enabledForNoFly && root.zoneSettings.enabledControlForNoFly
                    checked: root.zoneSettings ? !root.zoneSettings.enabledMissionAcrosForNoFly : false
                    onToggled: root.zoneSettings.enabledMissionAcrosForNoFly = !checked
                }
                Switch {
                    visible: root.zoneSettings && root.zoneSettings.supportLimitHieght
                    text: qsTr("Limit Height")
                    checked: root.zoneSettings ? root.zoneSettings.enabledForLimitHieght : false
                    onToggled: root.zoneSettings.enabledForLimitHieght = checked
                }
                CheckBox {
                    visible: root.zoneSettings && root.zoneSettings.supportLimitHieght
                    enabled: root.zoneSettings && root.zoneSettings.enabledForLimitHieght
                    text: qsTr("Not control(Only show zone)")
                    checked: root.zoneSettings ? !root.zoneSettings.enabledControlForLimitHieght : false
                    onToggled: root.zoneSettings.enabledControlForLimitHieght = !checked
                }
                CheckBox {
                    visible: root.zoneSettings && root.zoneSettings.supportLimitHieght
                    enabled: root.zoneSettings && root.zoneSettings.enabledForLimitHieght && root.zoneSettings.enabledControlForLimitHieght
                    text: qsTr("Entry warning")
                    checked: root.zoneSettings ? root.zoneSettings.enabledWarningForLimitHieght : false
                    onToggled: root.zoneSettings.enabledWarningForLimitHieght = checked
                }
                CheckBox {
                    visible: root.zoneSettings && root.zoneSettings.supportLimitHieght
                    enabled: root.zoneSettings && root.zoneSettings.enabledForLimitHieght && root.zoneSettings.enabledControlForLimitHieght
                    text: qsTr("No Path Crossing")
                    checked: root.zoneSettings ? !root.zoneSettings.enabledMissionAcrosForLimitHieght : false
                    onToggled: root.zoneSettings.enabledMissionAcrosForLimitHieght = !checked
                }
            }
        }

        GroupBox {
            Layout.fillWidth: true
            title: qsTr("Global limit height")
            ColumnLayout {
                anchors.fill: parent
                RowLayout {
                    Label { text: qsTr("Limit height") }
                    TextField {
                        id: heightField
                        objectName: "globalMaxHeight"
                        enabled: root.heightChecked
                        text: root.zoneSettings ? Math.round(root.zoneSettings.globalMaxHeight) : ""
                        validator: IntValidator { bottom: 1; top: 2147483647 }
                        readonly property bool invalid: root.heightChecked && (text === "" || Number(text) < 1)
                        background: Rectangle {
                            implicitWidth: ScreenTools.defaultFontPixelWidth * 12
                            implicitHeight: ScreenTools.defaultFontPixelHeight * 1.6
                            color: "transparent"
                            border.width: 1
                            border.color: heightField.invalid ? "red" : "#808080"
                        }
                        onEditingFinished: if (acceptableInput) root.zoneSettings.globalMaxHeight = Number(text)
                        onActiveFocusChanged: if (!activeFocus && root.zoneSettings) text = Math.round(root.zoneSettings.globalMaxHeight)
                    }
                    Label { text: qsTr("m") }
                    Image {
                        objectName: "globalMaxHeightWarning"
                        visible: heightField.invalid
                        source: "qrc:/Plugins/NoFlyZoneManager/img/noflyzone_warning_icon.png"
                        sourceSize.height: ScreenTools.defaultFontPixelHeight
                    }
                    Label {
                        visible: heightField.invalid
                        color: "red"
                        text: qsTr("Please input the limit height")
                    }
                }
                CheckBox {
                    objectName: "enabledOverGlobalMaxHeightWarningInFly"
                    text: qsTr("Exceed Altitude Warning")
                    checked: root.zoneSettings ? root.zoneSettings.enabledOverGlobalMaxHeightWarningInFly : false
                    onToggled: root.zoneSettings.enabledOverGlobalMaxHeightWarningInFly = checked
                }
                CheckBox {
                    objectName: "enabledOverGlobalMaxHeightWarningInMission"
                    text: qsTr("No Path Exceeding Limit")
                    checked: root.zoneSettings ? root.zoneSettings.enabledOverGlobalMaxHeightWarningInMission : false
                    onToggled: root.zoneSettings.enabledOverGlobalMaxHeightWarningInMission = checked
                }
            }
        }

        GroupBox {
            objectName: "licenseZoneGroup"
            Layout.fillWidth: true
            visible: root.zoneSettings && root.zoneSettings.visibleLicenseZoneSettings
            title: qsTr("License zone")
            CheckBox {
                objectName: "enableLicenseZone"
                text: qsTr("Enable license zone")
                checked: root.zoneSettings ? root.zoneSettings.enableLicenseZone : false
                onToggled: root.zoneSettings.enableLicenseZone = checked
            }
        }

        GroupBox {
            Layout.fillWidth: true
            title: qsTr("Warm Reminder:")
            ColumnLayout {
                width: parent.width
                Repeater {
                    model: [
                        qsTr("The no-fly zone and altitude restriction management functions are provided solely as assistive tools. Users are responsible for complying with applicable laws and regulations; violators will bear all consequences."),
                        qsTr("The system’s built-in no-fly zone and elevation data are for reference only. They are not fully accurate and do not include non-airport restricted areas or various temporary no-fly zones in all regions."),
                        qsTr("Users are solely responsible for the custom no-fly zones and elevation data they import."),
                        qsTr("Do not fly in crowded areas; keep the aircraft within visual line of sight.")
                    ]
                    delegate: Label {
                        textFormat: Text.PlainText
                        required property string modelData
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: modelData
                    }
                }
            }
        }
    }
}

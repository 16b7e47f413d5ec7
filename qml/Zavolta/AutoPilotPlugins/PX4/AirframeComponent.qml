import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0
import "../../Controls"

// The PX4 airframe page: one tile per airframe group with its picture and airframes, the vehicle's current
// airframe chosen, and "Apply and Restart"; a notice with "Reset" for a custom configuration.
Item {
    id: root
    objectName: "airframeSetup"
    property var vehicleComponent: null

    AirframeComponentController { id: controller }

    Dialog {
        id: applyDialog
        objectName: "airframeApplyDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Apply and Restart")
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label {
            width: root.width / 3
            wrapMode: Text.WordWrap
            text: qsTr("Clicking 'Apply' will save the changes you have made to your airframe configuration.<br><br>All vehicle parameters other than Radio Calibration will be reset.<br><br>Your vehicle will also be restarted in order to complete the process.")
        }
        onAccepted: controller.changeAutostart()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight

        ColumnLayout {
            visible: controller.showCustomConfigPanel
            objectName: "airframeCustomPanel"
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("Your vehicle is using a custom airframe configuration. This configuration can only be modified through the Parameter Editor.\n\nIf you want to reset your airframe configuration and select a standard configuration, click 'Reset' above.")
            }
            Button {
                text: qsTr("Reset")
                onClicked: {
                    if (controller.parameterExists(-1, "SYS_AUTOSTART")) {
                        controller.getParameterFact(-1, "SYS_AUTOSTART").rawValue = 0
                    }
                    controller.showCustomConfigPanel = false
                }
            }
        }

        RowLayout {
            visible: !controller.showCustomConfigPanel
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                objectName: "airframeHelp"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: (controller.currentVehicleName !== "" ? qsTr("You've connected a %1.").arg(controller.currentVehicleName)
                                                             : qsTr("Airframe is not set."))
                      + " " + qsTr("To change this configuration, select the desired airframe below then click 'Apply and Restart'.")
            }
            Button { objectName: "airframeApplyButton"; text: qsTr("Apply and Restart"); onClicked: applyDialog.open() }
        }

        ScrollView {
            visible: !controller.showCustomConfigPanel
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            Flow {
                width: parent.width
                spacing: ScreenTools.defaultFontPixelWidth
                Repeater {
                    model: controller.airframeTypes
                    Rectangle {
                        id: tile
                        objectName: "airframeTile_" + modelData.name
                        readonly property bool chosen: modelData.name === controller.currentAirframeType
                        width: ScreenTools.defaultFontPixelWidth * 26
                        height: tileColumn.implicitHeight + ScreenTools.defaultFontPixelHeight
                        radius: 4
                        color: "#20808080"
                        border.width: selected ? 3 : 0
                        border.color: "#3a7bd5"
                        property bool selected: {
                            for (var i = 0; i < modelData.airframes.length; i++) {
                                if (modelData.airframes[i].autostartId === controller.autostartId) {
                                    return true
                                }
                            }
                            return false
                        }
                        ColumnLayout {
                            id: tileColumn
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.top: parent.top
                            anchors.topMargin: ScreenTools.defaultFontPixelHeight / 2
                            Label { textFormat: Text.PlainText; text: modelData.name; font.bold: true; Layout.alignment: Qt.AlignHCenter }
                            Image {
                                source: modelData.imageResource
                                sourceSize.width: ScreenTools.defaultFontPixelWidth * 12
                                sourceSize.height: ScreenTools.defaultFontPixelWidth * 12
                                Layout.alignment: Qt.AlignHCenter
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: controller.autostartId = modelData.airframes[combo.currentIndex].autostartId
                                }
                            }
                            PlainComboBox {
                                id: combo
                                Layout.preferredWidth: tile.width - ScreenTools.defaultFontPixelWidth * 2
                                model: modelData.airframes
                                textRole: "text"
                                currentIndex: tile.chosen ? controller.currentVehicleIndex : 0
                                onActivated: function (index) { controller.autostartId = modelData.airframes[index].autostartId }
                            }
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0
import "../../Controls"

// The radio calibration page: the stick bars, the wizard with its help picture, the live channel monitor,
// binding and trim copying.
Item {
    id: root
    objectName: "radioSetup"

    property var vehicleComponent: null
    readonly property bool px4: controller.vehicle && controller.vehicle.px4Firmware
    readonly property bool mode3Available: modeOptions.mode3Available

    RadioModeOptions { id: modeOptions }

    RadioComponentController {
        id: controller
        statusText: statusLabel
        cancelButton: cancelButton
        nextButton: nextButton
        skipButton: skipButton
        onThrottleReversedCalFailure: messageDialog.show(qsTr("Throttle channel reversed"),
            qsTr("Calibration failed. The throttle channel on your transmitter is reversed. You must correct this on your transmitter in order to complete calibration."))
        onFunctionMappingChangedAPMReboot: messageDialog.show(qsTr("Reboot required"),
            qsTr("Your stick mappings have changed, you must reboot the vehicle for correct operation."))
    }

    Component.onCompleted: controller.start()

    Dialog {
        id: messageDialog
        objectName: "radioMessageDialog"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        property alias text: messageText.text
        function show(title, text) { messageDialog.title = title; messageDialog.text = text; messageDialog.open() }
        Label { id: messageText; wrapMode: Text.WordWrap; width: root.width / 3 }
    }

    Dialog {
        id: zeroTrimsDialog
        objectName: "zeroTrimsDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Zero Trims")
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label {
            width: root.width / 3
            wrapMode: Text.WordWrap
            text: qsTr("Before calibrating you should zero all your trims and subtrims. Click Ok to start Calibration.\n\n%1")
                  .arg(root.px4 ? "" : qsTr("Please ensure all motor power is disconnected AND all props are removed from the vehicle."))
        }
        onAccepted: controller.nextButtonClicked()
    }

    Dialog {
        id: bindDialog
        objectName: "spektrumBindDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Spektrum Bind")
        standardButtons: Dialog.Ok | Dialog.Cancel
        ColumnLayout {
            RadioButton { id: dsm2; text: qsTr("DSM2 Mode") }
            RadioButton { id: dsmx7; text: qsTr("DSMX (7 channels or less)") }
            RadioButton { id: dsmx8; text: qsTr("DSMX (8 channels or more)"); checked: true }
        }
        onAccepted: controller.spektrumBindMode(dsm2.checked ? RadioComponentController.DSM2
                                                : (dsmx7.checked ? RadioComponentController.DSMX7 : RadioComponentController.DSMX8))
    }

    Dialog {
        id: confirmDialog
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        property var action: null
        property alias text: confirmText.text
        Label { id: confirmText; wrapMode: Text.WordWrap; width: root.width / 3 }
        onAccepted: if (action) action()
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        contentWidth: availableWidth

        RowLayout {
            width: parent.width
            spacing: ScreenTools.defaultFontPixelWidth * 2

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 45
                spacing: ScreenTools.defaultFontPixelHeight / 2

                // A fixed model: the values are read by the rows, so the rows stay as the sticks move.
                Repeater {
                    model: [
                        { label: qsTr("Roll"), key: "roll" },
                        { label: qsTr("Pitch"), key: "pitch" },
                        { label: qsTr("Yaw"), key: "yaw" },
                        { label: qsTr("Throttle"), key: "throttle" }
                    ]
                    RowLayout {
                        Layout.fillWidth: true
                        readonly property bool mapped: controller[modelData.key + "ChannelMapped"]
                        readonly property int value: controller[modelData.key + "ChannelRCValue"]
                        readonly property bool reversed: controller[modelData.key + "ChannelReversed"]
                        Label { textFormat: Text.PlainText; text: modelData.label; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10 }
                        Item {
                            Layout.fillWidth: true
                            Layout.preferredHeight: ScreenTools.defaultFontPixelHeight
                            Rectangle { anchors.fill: parent; color: "#30808080"; radius: 2 }
                            Rectangle {
                                visible: parent.parent.mapped
                                width: 4
                                height: parent.height
                                color: "#3a7bd5"
                                readonly property real fraction: Math.max(0, Math.min(1, (parent.parent.value - 800) / 1400))
                                x: (parent.parent.reversed ? 1 - fraction : fraction) * (parent.width - width)
                            }
                            Label { anchors.centerIn: parent; visible: !parent.parent.mapped; text: qsTr("Not Mapped") }
                        }
                    }
                }

                RowLayout {
                    Label { text: qsTr("Mode") }
                    Repeater {
                        model: root.mode3Available ? 3 : 2
                        RadioButton {
                            objectName: "transmitterMode" + (index + 1)
                            text: qsTr("Mode %1").arg(index + 1)
                            checked: controller.transmitterMode === index + 1
                            onClicked: controller.transmitterMode = index + 1
                        }
                    }
                }

                Image {
                    objectName: "radioHelpImage"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
                    Layout.preferredHeight: width * 0.6
                    fillMode: Image.PreserveAspectFit
                    source: controller.imageHelp
                }

                Label {
                    id: statusLabel
                    objectName: "radioStatusText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                }

                RowLayout {
                    Button { id: cancelButton; objectName: "radioCancelButton"; text: qsTr("Cancel"); onClicked: controller.cancelButtonClicked() }
                    Button { id: skipButton; objectName: "radioSkipButton"; text: qsTr("Skip"); visible: false; onClicked: controller.skipButtonClicked() }
                    Button {
                        id: nextButton
                        objectName: "radioNextButton"
                        text: qsTr("Calibrate")
                        onClicked: {
                            if (text !== qsTr("Calibrate")) {
                                controller.nextButtonClicked()
                            } else if (controller.channelCount < controller.minChannelCount) {
                                messageDialog.show(qsTr("Radio Not Ready"), controller.channelCount === 0
                                                   ? qsTr("Please turn on transmitter.")
                                                   : qsTr("%1 channels or more are needed to fly.").arg(controller.minChannelCount))
                            } else {
                                zeroTrimsDialog.open()
                            }
                        }
                    }
                }

                Label { text: qsTr("Additional Radio setup:"); font.bold: true; visible: root.px4 }
                Repeater {
                    model: root.px4 ? ((controller.vehicle && controller.vehicle.multiRotor) ? [] : ["RC_MAP_FLAPS"])
                                      .concat(["RC_MAP_AUX1", "RC_MAP_AUX2", "RC_MAP_PARAM1", "RC_MAP_PARAM2", "RC_MAP_PARAM3"]) : []
                    RowLayout {
                        readonly property var fact: controller.parameterExists(-1, modelData) ? controller.getParameterFact(-1, modelData) : null
                        visible: fact !== null
                        Label { textFormat: Text.PlainText; text: parent.fact ? parent.fact.shortDescription || modelData : modelData; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 25 }
                        PlainComboBox {
                            model: parent.fact ? parent.fact.enumStrings : []
                            currentIndex: parent.fact ? parent.fact.enumIndex : -1
                            onActivated: function (index) { if (parent.fact) parent.fact.enumIndex = index }
                        }
                    }
                }

                RowLayout {
                    Button { objectName: "spektrumBindButton"; text: qsTr("Spektrum Bind"); onClicked: bindDialog.open() }
                    Button {
                        objectName: "crsfBindButton"
                        text: qsTr("CRSF Bind")
                        onClicked: { confirmDialog.title = qsTr("CRSF Bind"); confirmDialog.text = qsTr("Click Ok to place your CRSF receiver in the bind mode."); confirmDialog.action = controller.crsfBindMode; confirmDialog.open() }
                    }
                    Button {
                        objectName: "copyTrimsButton"
                        text: qsTr("Copy Trims")
                        onClicked: { confirmDialog.title = qsTr("Copy Trims"); confirmDialog.text = qsTr("Center your sticks and move throttle all the way down, then press Ok to copy trims. After pressing Ok, reset the trims on your radio back to zero."); confirmDialog.action = controller.copyTrims; confirmDialog.open() }
                    }
                }
            }

            RCChannelMonitor {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
            }
        }
    }
}

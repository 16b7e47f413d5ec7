import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "APMSubFrameComponent.js" as SubFrames

// The Sub frame page: the motor configuration tiles, with the frame's default parameters on request. The values
// of a loaded parameter file are shown and written once the user confirms them.
ColumnLayout {
    id: root
    objectName: "apmSubFrameSetup"
    property var vehicleComponent: null
    spacing: ScreenTools.defaultFontPixelHeight / 2

    APMAirframeComponentController { id: controller }
    ZvtPalette { id: zvtPal }

    readonly property var frameFact: controller.parameterExists(-1, "FRAME_CONFIG")
                                     ? controller.getParameterFact(-1, "FRAME_CONFIG") : null
    property var selectedFrame: null

    function choose(frame) {
        if (SubFrames.setsAtOnce(controller.vehicle)) {
            frameFact.rawValue = frame.value
            return
        }
        selectedFrame = frame
        frameDialog.open()
    }

    Label {
        text: root.vehicleComponent ? root.vehicleComponent.description : ""
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Flow {
        Layout.fillWidth: true
        spacing: ScreenTools.defaultFontPixelWidth
        Repeater {
            model: SubFrames.frames
            Rectangle {
                objectName: "subFrame_" + modelData.value
                width: ScreenTools.defaultFontPixelWidth * 20
                height: width
                color: root.frameFact && root.frameFact.rawValue === modelData.value ? zvtPal.buttonHighlight : zvtPal.button
                ColumnLayout {
                    anchors.fill: parent
                    Label { textFormat: Text.PlainText; text: modelData.name; Layout.alignment: Qt.AlignHCenter }
                    Image { source: modelData.image; fillMode: Image.PreserveAspectFit; Layout.fillWidth: true; Layout.fillHeight: true }
                }
                MouseArea { anchors.fill: parent; onClicked: root.choose(modelData) }
            }
        }
    }

    Dialog {
        id: frameDialog
        objectName: "frameSelectionDialog"
        title: qsTr("Frame selection")
        modal: true
        readonly property bool hasParams: root.selectedFrame !== null && root.selectedFrame.paramFile !== ""
        ColumnLayout {
            Label { textFormat: Text.PlainText; text: frameDialog.hasParams ? qsTr("Would you like to load the default parameters for the frame?")
                                                : qsTr("Would you like to set the desired frame?") }
            Button {
                visible: frameDialog.hasParams
                text: root.selectedFrame ? qsTr("Yes, Load default parameter set for %1").arg(root.selectedFrame.name) : ""
                onClicked: {
                    root.frameFact.rawValue = root.selectedFrame.value
                    controller.loadParameters(SubFrames.paramFileName(root.selectedFrame, controller.vehicle))
                    frameDialog.close()
                }
            }
            Button {
                text: frameDialog.hasParams ? qsTr("No, set frame only")
                                            : (root.selectedFrame ? qsTr("Confirm frame %1").arg(root.selectedFrame.name) : "")
                onClicked: {
                    root.frameFact.rawValue = root.selectedFrame.value
                    frameDialog.close()
                }
            }
        }
    }

    Dialog {
        objectName: "frameParametersDialog"
        title: qsTr("Load frame parameters")
        modal: true
        visible: controller.pendingParameters.length > 0
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: controller.applyParameters()
        onRejected: controller.discardParameters()
        ColumnLayout {
            Label { textFormat: Text.PlainText; text: qsTr("%1 parameters will be set (%2 lines skipped):").arg(controller.pendingParameters.length).arg(controller.skippedLines) }
            ListView {
                implicitWidth: ScreenTools.defaultFontPixelWidth * 50
                implicitHeight: ScreenTools.defaultFontPixelHeight * 15
                clip: true
                model: controller.pendingParameters
                delegate: Label { textFormat: Text.PlainText; text: modelData.name + ": " + modelData.current + " → " + modelData.value }
            }
        }
    }
}

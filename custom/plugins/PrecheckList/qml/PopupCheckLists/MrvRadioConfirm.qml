import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Custom.Widgets 1.0
import Morvane.Plugins.QmlModes 1.0

// The radio check: the transmitter mode and the four stick channels live. Closing the page passes the check.
MrvPopupDialog {
    id: page
    objectName: "radioConfirm"
    title: action.name

    onClosed: passed()
    onOpened: controller.start()

    PrecheckRadioAction { id: action }
    RadioComponentController { id: controller }

    component ChannelBar: RowLayout {
        property string label
        property bool mapped
        property int value
        property bool reversed
        Label { textFormat: Text.PlainText; text: parent.label; Layout.preferredWidth: 70 }
        Item {
            Layout.preferredWidth: 260
            Layout.preferredHeight: 16
            Rectangle { anchors.fill: parent; color: "#404040"; radius: 3 }
            Rectangle { x: parent.width / 2 - 1; width: 2; height: parent.height; color: "white" }
            Rectangle {
                visible: parent.parent.mapped
                width: 8
                height: parent.height
                color: "#3a86ff"
                readonly property real fraction: (Math.min(Math.max(parent.parent.value, 800), 2200) - 800) / 1400
                x: (parent.parent.reversed ? 1 - fraction : fraction) * (parent.width - width)
            }
            Label { anchors.centerIn: parent; visible: !parent.parent.mapped; text: qsTr("Not Mapped") }
        }
    }

    Label {
        Layout.maximumWidth: 460
        wrapMode: Text.WordWrap
        text: qsTr("Select the corresponding remote controller operation mode, which can be configured in the \u201cRemote Controller\u201d option under \u201cDrone Settings.\u201d")
    }
    RowLayout {
        RadioButton {
            objectName: "mode1"
            text: qsTr("Mode 1 (Japanese Hand)")
            checked: controller.transmitterMode === 1
            onClicked: controller.transmitterMode = 1
        }
        RadioButton {
            objectName: "mode2"
            text: qsTr("Mode 2 (American Hand)")
            checked: controller.transmitterMode === 2
            onClicked: controller.transmitterMode = 2
        }
    }
    Label { text: qsTr("Posture Control") }
    ChannelBar { label: qsTr("Roll"); mapped: controller.rollChannelMapped; value: controller.rollChannelRCValue; reversed: controller.rollChannelReversed }
    ChannelBar { label: qsTr("pitch"); mapped: controller.pitchChannelMapped; value: controller.pitchChannelRCValue; reversed: controller.pitchChannelReversed }
    ChannelBar { label: qsTr("yaw"); mapped: controller.yawChannelMapped; value: controller.yawChannelRCValue; reversed: controller.yawChannelReversed }
    ChannelBar { label: qsTr("throttle"); mapped: controller.throttleChannelMapped; value: controller.throttleChannelRCValue; reversed: controller.throttleChannelReversed }
}

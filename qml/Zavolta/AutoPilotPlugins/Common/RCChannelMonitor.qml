import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

// Live bars of every RC channel the vehicle reports, in two columns, over 800 to 2200 us.
ColumnLayout {
    id: root
    objectName: "rcChannelMonitor"

    RCChannelMonitorController {
        id: monitor
        onChannelRCValueChanged: function (channel, rcValue) {
            if (channel < channels.count) {
                channels.setProperty(channel, "value", rcValue)
            }
        }
        onChannelCountChanged: function (count) {
            channels.clear()
            for (var i = 0; i < count; i++) {
                channels.append({ value: 1500 })
            }
        }
    }

    ListModel { id: channels }

    Label { text: qsTr("Channel Monitor"); font.bold: true }
    GridLayout {
        objectName: "radioChannelMonitor"
        columns: 2
        Layout.fillWidth: true
        Repeater {
            model: channels
            RowLayout {
                objectName: "rcChannel" + (index + 1)
                readonly property int pwm: model.value
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; text: index + 1; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 3 }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                    Layout.preferredHeight: ScreenTools.defaultFontPixelHeight
                    Rectangle { anchors.fill: parent; color: "#30808080"; radius: 2 }
                    Rectangle {
                        width: 4
                        height: parent.height
                        color: "#3a7bd5"
                        x: Math.max(0, Math.min(1, (model.value - 800) / 1400)) * (parent.width - width)
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../FactControls"

// The SBS-1 server of the ADS-B traffic: a switch, and its host address and port, editable while it is on.
ColumnLayout {
    id: root
    objectName: "adsbServerSettings"
    spacing: ScreenTools.defaultFontPixelHeight / 2

    property var group: null
    property string title: ""
    readonly property bool connectEnabled: group !== null && group.adsbServerConnectEnabled.rawValue === true

    ZvtPalette { id: zvtPal }

    Label {
        textFormat: Text.PlainText
        text: root.title
        font.pointSize: ScreenTools.largeFontPointSize
        font.bold: true
        color: zvtPal.text
    }

    Switch {
        objectName: "adsbServerConnectSwitch"
        text: root.group ? root.group.adsbServerConnectEnabled.shortDescription : ""
        checked: root.connectEnabled
        onClicked: root.group.adsbServerConnectEnabled.value = checked
        ToolTip.visible: hovered
        ToolTip.text: root.group ? root.group.adsbServerConnectEnabled.longDescription : ""
    }

    Repeater {
        model: root.group ? [root.group.adsbServerHostAddress, root.group.adsbServerPort] : []
        delegate: RowLayout {
            required property var modelData
            spacing: ScreenTools.defaultFontPixelWidth * 2
            enabled: root.connectEnabled
            Label {
                textFormat: Text.PlainText
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                text: modelData.shortDescription
                color: zvtPal.text
            }
            FactEditor { fact: modelData }
        }
    }

    Item { Layout.fillHeight: true }
}

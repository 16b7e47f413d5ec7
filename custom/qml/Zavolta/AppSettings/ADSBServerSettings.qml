import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/FactControls"

// The edition's ADS-B page: the core's SBS-1 server switch, host and port, and the rate at which ArduPilot
// vehicles forward the traffic their receiver hears.
ColumnLayout {
    id: root
    objectName: "adsbServerSettings"
    spacing: ScreenTools.defaultFontPixelHeight / 2

    property var group: null
    property string title: ""
    readonly property bool connectEnabled: group !== null && group.adsbServerConnectEnabled.rawValue === true
    readonly property var adsbApm: typeof AdsbApm !== "undefined" ? AdsbApm : null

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

    RowLayout {
        objectName: "adsbFrequencyRow"
        visible: root.adsbApm !== null
        spacing: ScreenTools.defaultFontPixelWidth * 2
        Label {
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
            text: qsTr("frequency")
            color: zvtPal.text
        }
        TextField {
            objectName: "adsbFrequencyField"
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12
            text: root.adsbApm ? root.adsbApm.frequency : ""
            validator: IntValidator { bottom: 0; top: 1000 }
            onTextChanged: {
                var value = parseInt(text)
                if (root.adsbApm && !isNaN(value)) {
                    root.adsbApm.frequency = value
                }
            }
        }
        Label { text: "Hz"; color: zvtPal.text }
    }

    Item { Layout.fillHeight: true }
}

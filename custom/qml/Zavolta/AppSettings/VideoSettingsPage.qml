import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/AppSettings"

// The edition's video settings: the core's settings of the group, then the forwarding of the received video to
// an RTMP server (switched on only once the server answers) and the decoding element.
ScrollView {
    id: root
    objectName: "videoSettingsPage"
    clip: true
    contentWidth: availableWidth

    property var group: null
    property string title: ""
    /// Why the last attempt to switch forwarding on failed; empty after a success.
    property string forwardError: ""

    /// Switches forwarding on for the address of the setting once it is an RTMP address that answers.
    function enableForwarding() {
        var uri = group ? String(group.videoForwarderUri.rawValue).trim() : ""
        var scheme = uri.indexOf(":") > 0 ? uri.substring(0, uri.indexOf(":")).toLowerCase() : ""
        if (scheme !== "rtmp" && scheme !== "rtmps") {
            forwardError = qsTr("Forwarding failed: %1").arg(qsTr("The address must begin with rtmp:// or rtmps://"))
            return
        }
        VideoForwarder.uri = uri
        if (!VideoForwarder.testConnection()) {
            forwardError = qsTr("Forwarding failed: %1").arg(VideoForwarder.errorString)
            return
        }
        forwardError = ""
        VideoForwarder.forwardEnabled = true
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        width: root.availableWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            textFormat: Text.PlainText
            text: root.title
            font.pointSize: ScreenTools.largeFontPointSize
            font.bold: true
            color: zvtPal.text
        }

        SettingsFactList {
            group: root.group
            Layout.fillWidth: true
        }

        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth * 2

            Label {
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                text: qsTr("Enable forwarding")
                color: zvtPal.text
            }
            Switch {
                id: forwardSwitch
                objectName: "videoForwardSwitch"
                checked: VideoForwarder.forwardEnabled
                onToggled: {
                    if (checked) {
                        root.enableForwarding()
                    } else {
                        VideoForwarder.forwardEnabled = false
                    }
                    checked = Qt.binding(function() { return VideoForwarder.forwardEnabled })
                }
            }

            Label {
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                text: qsTr("Decoder")
                color: zvtPal.text
            }
            ComboBox {
                objectName: "videoDecoder"
                model: VideoForwarder.decoderList
                currentIndex: Math.max(0, VideoForwarder.decoderList.indexOf(VideoForwarder.currentDecoder))
                onActivated: function(index) { VideoForwarder.currentDecoder = VideoForwarder.decoderList[index] }
            }
        }

        Label {
            objectName: "videoForwardError"
            Layout.fillWidth: true
            visible: root.forwardError !== ""
            text: root.forwardError
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: zvtPal.warningText
        }
    }
}

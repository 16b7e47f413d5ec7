import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/AppSettings"

// The edition's video settings: the core's settings of the group, then the forwarding of the received video to
// an RTMP server (switched on only once the server answers, tested without holding the screen) and the decoding
// element.
ScrollView {
    id: root
    objectName: "videoSettingsPage"
    clip: true
    contentWidth: availableWidth

    property var group: null
    property string title: ""
    /// Why the last attempt to switch forwarding on failed; empty after a success.
    property string forwardError: ""

    /// True from the switch's test of the server until its result.
    property bool forwardPending: false

    /// Tests the address of the setting once it is an RTMP address; forwarding goes on when the server answers.
    function enableForwarding() {
        var uri = group ? String(group.videoForwarderUri.rawValue).trim() : ""
        var scheme = uri.indexOf(":") > 0 ? uri.substring(0, uri.indexOf(":")).toLowerCase() : ""
        if (scheme !== "rtmp") {
            forwardPending = false
            forwardError = qsTr("Forwarding failed: %1").arg(qsTr("The address must begin with rtmp://"))
            return
        }
        VideoForwarder.uri = uri
        forwardError = ""
        forwardPending = true
        VideoForwarder.startConnectionTest("")
    }

    Connections {
        target: VideoForwarder
        function onConnectionTestFinished(ok) {
            if (!root.forwardPending) {
                return
            }
            root.forwardPending = false
            if (ok) {
                root.forwardError = ""
                VideoForwarder.forwardEnabled = true
            } else {
                root.forwardError = qsTr("Forwarding failed: %1").arg(VideoForwarder.errorString)
            }
        }
        function onForwardingStopped(reason) {
            root.forwardError = qsTr("Forwarding failed: %1").arg(reason)
        }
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
                        root.forwardPending = false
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
            objectName: "videoForwardTesting"
            Layout.fillWidth: true
            visible: root.forwardPending
            text: qsTr("Testing the connection to the forwarding server…")
            wrapMode: Text.WordWrap
            color: zvtPal.text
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

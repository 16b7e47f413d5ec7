import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A terminal on the active vehicle's shell: the shell's screen as rich text in the fixed-width font, and a command
// line below it with the command history on Up and Down. The page's controller goes with the page, which ends the
// session with the shell.
Item {
    id: root
    objectName: "mavlinkConsolePage"

    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    /// The screen's text changed while the operator had scrolled up; shown once the view is back at the bottom.
    property bool _stale: false

    function _atBottom() {
        var flick = outputView.contentItem
        return flick.contentHeight <= flick.height + 1 || flick.atYEnd
    }

    function _showOutput() {
        if (!_atBottom()) {
            _stale = true
            return
        }
        _stale = false
        output.text = controller.text
        output.cursorPosition = output.length
        Qt.callLater(_scrollToBottom)
    }

    function _scrollToBottom() {
        var flick = outputView.contentItem
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
    }

    function sendCommand() {
        controller.sendCommand(commandField.text)
        commandField.text = ""
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    MAVLinkConsoleController { id: controller }

    // At most one refresh per 30 ms, however fast the shell writes.
    Timer {
        id: refreshTimer
        interval: 30
        onTriggered: root._showOutput()
    }

    Connections {
        target: controller
        function onDataChanged() { refreshTimer.start() }
        function onModelReset() { refreshTimer.start() }
    }

    Connections {
        target: outputView.contentItem
        function onAtYEndChanged() { if (root._stale && outputView.contentItem.atYEnd) root._showOutput() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: zvtPal.windowShade
            radius: ScreenTools.defaultFontPixelWidth / 2

            ScrollView {
                id: outputView
                anchors.fill: parent
                anchors.margins: ScreenTools.defaultFontPixelWidth / 2
                clip: true

                TextArea {
                    id: output
                    objectName: "consoleOutput"
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.RichText
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: ScreenTools.fixedFontFamily
                    font.pointSize: ScreenTools.defaultFontPointSize
                    color: zvtPal.text
                    background: null
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth

            TextField {
                id: commandField
                objectName: "consoleCommand"
                Layout.fillWidth: true
                enabled: root.vehicle !== null
                font.family: ScreenTools.fixedFontFamily
                placeholderText: qsTr("Enter Commands here...")
                onAccepted: root.sendCommand()
                Keys.onPressed: function(event) {
                    if (event.key === Qt.Key_Up) {
                        text = controller.historyUp(text)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Down) {
                        text = controller.historyDown(text)
                        event.accepted = true
                    } else if (event.matches(StandardKey.Paste)) {
                        // Complete pasted lines go to the shell; the unfinished rest stays in the line.
                        var after = text.substring(cursorPosition)
                        var rest = controller.handleClipboard(text.substring(0, cursorPosition))
                        text = rest + after
                        cursorPosition = rest.length
                        event.accepted = true
                    }
                }
            }
            Button {
                objectName: "consoleSend"
                text: qsTr("Send")
                enabled: root.vehicle !== null
                onClicked: root.sendCommand()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A terminal on the active vehicle's shell: the shell's screen as rich text in the fixed-width font, with the
// operator's command typed after it and the command history on Up and Down. Small touch devices type into a
// separate command line instead. The page's controller goes with the page, which ends the session with the shell.
Item {
    id: root
    objectName: "mavlinkConsolePage"

    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    /// The separate command line with its Send button, for small touch devices.
    readonly property bool commandLine: ScreenTools.isMobile
    /// The screen's text changed while the operator had scrolled up; shown once the view is back at the bottom.
    property bool _stale: false
    /// Where the typed command starts in the output area: everything before it is the shell's.
    property int _outputLength: 0

    function _atBottom() {
        var flick = outputView.contentItem
        return flick.contentHeight <= flick.height + 1 || flick.atYEnd
    }

    /// The command typed after the output, as plain text.
    function typedCommand() {
        if (commandLine) {
            return commandField.text
        }
        return output.getText(_outputLength, output.length).replace(/\u00a0/g, " ").replace(/[\u2028\u2029]/g, "\n")
    }

    function _escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/ /g, "&nbsp;")
    }

    /// Shows the shell's screen followed by this command, the cursor at its end less `back` characters.
    function _setScreen(command, back) {
        output.text = controller.text
        _outputLength = output.length
        if (command !== "") {
            output.insert(output.length, _escaped(command))
        }
        output.cursorPosition = output.length - (back || 0)
    }

    function _showOutput() {
        if (!_atBottom()) {
            _stale = true
            return
        }
        _stale = false
        if (commandLine) {
            output.text = controller.text
            _outputLength = output.length
            output.cursorPosition = output.length
        } else {
            _setScreen(typedCommand(), output.length - output.cursorPosition)
        }
        Qt.callLater(_scrollToBottom)
    }

    function _scrollToBottom() {
        var flick = outputView.contentItem
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
    }

    function sendCommand() {
        controller.sendCommand(typedCommand())
        if (commandLine) {
            commandField.text = ""
        } else {
            _setScreen("")
            Qt.callLater(_scrollToBottom)
        }
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    MAVLinkConsoleController { id: controller }

    // Opened, the page takes the keyboard: what the operator types at once is the command.
    Component.onCompleted: (commandLine ? commandField : output).forceActiveFocus()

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
                    readOnly: root.commandLine || root.vehicle === null
                    selectByMouse: true
                    textFormat: TextEdit.RichText
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: ScreenTools.fixedFontFamily
                    font.pointSize: ScreenTools.defaultFontPointSize
                    color: zvtPal.text
                    background: null

                    // A middle click would paste the selection where it points, into the shell's output: it is
                    // taken here. Text goes in typed or pasted behind the prompt only.
                    MouseArea {
                        objectName: "consoleMiddleClick"
                        anchors.fill: parent
                        acceptedButtons: Qt.MiddleButton
                    }

                    // The shell's output stays as it is: keys that would change it act on the typed command.
                    Keys.onPressed: function(event) {
                        if (readOnly) {
                            return
                        }
                        var command = root.typedCommand()
                        var inCommand = cursorPosition - root._outputLength
                        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                            root.sendCommand()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                            root._setScreen(event.key === Qt.Key_Up ? controller.historyUp(command) : controller.historyDown(command))
                            event.accepted = true
                        } else if (event.matches(StandardKey.Paste)) {
                            // Complete pasted lines go to the shell; the unfinished rest stays typed.
                            var at = Math.max(0, Math.min(inCommand, command.length))
                            var after = command.substring(at)
                            var rest = controller.handleClipboard(command.substring(0, at))
                            root._setScreen(rest + after, after.length)
                            event.accepted = true
                        } else if (event.matches(StandardKey.Copy) || event.matches(StandardKey.SelectAll)) {
                            return
                        } else if (event.matches(StandardKey.Undo) || event.matches(StandardKey.Redo)) {
                            event.accepted = true
                        } else if (event.key === Qt.Key_Home || event.matches(StandardKey.MoveToStartOfLine)) {
                            cursorPosition = root._outputLength
                            event.accepted = true
                        } else if (selectionStart < root._outputLength && selectionEnd > selectionStart) {
                            // A selection over the output: the key goes to the end of the command instead.
                            cursorPosition = length
                            if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete) {
                                event.accepted = true
                            }
                        } else if (inCommand < 0) {
                            cursorPosition = length
                            if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Left) {
                                event.accepted = true
                            }
                        } else if (inCommand === 0 && (event.key === Qt.Key_Backspace || event.key === Qt.Key_Left)) {
                            event.accepted = true
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: root.commandLine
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

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One slot's receiver choice: the catalogue's tiles (row 0, no receiver, is not shown), the chosen row's own
// settings page beside them, and for slot 2 the switch that shows or hides the slot.
ColumnLayout {
    id: root

    property int slot: 1
    property var gps: null              // the slot's configurator
    property var gpsSettings: null
    property int choice: -1             // chosen row (not yet written); 0 and -1: none
    property var otherRow: null         // the other slot's chosen row
    property bool editMode: true
    property bool running: false
    property bool switchable: false
    property bool unpacked: false
    readonly property bool slotOn: !switchable || slotSwitch.checked
    readonly property var chosenRow: gps && choice > 0 ? gps.getGPS(choice) : null
    readonly property var settingsPage: pageLoader.item

    signal chosen(int index)

    function pack() {
        return { "index": choice, "args": settingsPage && settingsPage.pack ? settingsPage.pack() : {} }
    }
    function unpack(object) {
        if (!object) {
            return
        }
        unpacked = true
        if (switchable) {
            slotSwitch.checked = true
        }
        chosen(object.index)
        _pendingArgs = object.args
        _applyArgs()
    }
    function update(rewrite) {
        if (settingsPage && settingsPage.update) {
            settingsPage.update(rewrite)
        }
    }
    function conflicting(row) {
        if (!gpsSettings || !row || !otherRow) {
            return false
        }
        return slot === 1 ? gpsSettings.isGPSConflicting(row, otherRow) : gpsSettings.isGPSConflicting(otherRow, row)
    }
    property var _pendingArgs: null
    function _applyArgs() {
        if (_pendingArgs && settingsPage && settingsPage.unpack) {
            settingsPage.unpack(_pendingArgs)
            _pendingArgs = null
        }
    }

    ZvtPalette { id: zvtPal }

    RowLayout {
        Label {
            textFormat: Text.PlainText
            text: qsTr("Positioning Module %1").arg(root.slot)
            color: zvtPal.text
            font.bold: true
        }
        Switch {
            id: slotSwitch
            objectName: "gps2Switch"
            visible: root.switchable
            enabled: !root.running
            checked: root.gps ? root.gps.currentIndex > 0 : false
            onToggled: {
                if (!checked) {
                    root.chosen(-1)
                }
            }
        }
    }

    RowLayout {
        visible: root.slotOn
        spacing: ScreenTools.defaultFontPixelWidth

        GridLayout {
            columns: 7
            Layout.alignment: Qt.AlignTop
            Repeater {
                model: root.gps ? root.gps.gpsList : null
                delegate: Rectangle {
                    id: tile
                    readonly property var row: object
                    readonly property bool chosenTile: index === root.choice
                    readonly property bool blocked: root.editMode && root.conflicting(row)
                    objectName: "gpsTile" + root.slot + "_" + index
                    visible: index > 0
                    width: ScreenTools.defaultFontPixelWidth * 12
                    height: ScreenTools.defaultFontPixelHeight * 6
                    radius: 4
                    color: chosenTile ? zvtPal.buttonHighlight : zvtPal.windowShade
                    opacity: blocked ? 0.3 : (root.running && !chosenTile ? 0.5 : 1)
                    Column {
                        anchors.centerIn: parent
                        Image {
                            objectName: "gpsTilePicture"
                            source: tile.row && tile.row.image !== "" ? tile.row.image : ""
                            width: ScreenTools.defaultFontPixelWidth * 8
                            height: width
                            fillMode: Image.PreserveAspectFit
                            anchors.horizontalCenter: parent.horizontalCenter
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: tile.row ? tile.row.name : ""
                            color: tile.chosenTile ? zvtPal.buttonHighlightText : zvtPal.text
                            anchors.horizontalCenter: parent.horizontalCenter
                        }
                    }
                    MouseArea {
                        id: tileMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: !root.running
                        onClicked: {
                            if (!tile.blocked) {
                                root.chosen(index)
                            }
                        }
                    }
                    ToolTip.visible: tile.blocked && tileMouse.containsMouse
                    ToolTip.text: qsTr("This product cannot be connected. Clicking is disabled.")
                }
            }
        }

        Loader {
            id: pageLoader
            objectName: "gpsSettingsPage" + root.slot
            Layout.alignment: Qt.AlignTop
            enabled: !root.running
            visible: root.chosenRow !== null
            onLoaded: root._applyArgs()
        }
    }

    onChosenRowChanged: {
        if (chosenRow && chosenRow.settingsURL !== "") {
            pageLoader.setSource(chosenRow.settingsURL, { "gpsItem": chosenRow })
        } else {
            pageLoader.source = ""
        }
    }
    onVisibleChanged: {
        if (visible && !editMode && !unpacked && gps) {
            chosen(gps.currentIndex)
        }
        unpacked = false
    }
}

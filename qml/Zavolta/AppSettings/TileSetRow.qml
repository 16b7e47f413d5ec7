import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One offline tile set in the list: its selection for export, name, map type, zoom range, how much of it is
// stored, its download's state and progress, and its actions.
RowLayout {
    id: root
    objectName: tileSet ? "tileSetRow_" + tileSet.name : "tileSetRow"
    spacing: ScreenTools.defaultFontPixelWidth

    property var tileSet: null
    /// Offers the selection box (export allowed).
    property bool selectable: true
    /// Adding, importing and exporting wait while an import or export runs.
    property bool busy: false
    /// Pause was asked for; the download stops once its queued tiles are in.
    property bool pausing: false

    signal deleteRequested(var tileSet)
    signal renameRequested(var tileSet)

    readonly property int percent: tileSet && tileSet.totalTileCount > 0
                                   ? Math.min(100, Math.floor(100 * tileSet.savedTileCount / tileSet.totalTileCount)) : 0
    readonly property string stateText: {
        if (!tileSet) {
            return ""
        }
        if (tileSet.deleting) {
            return qsTr("Deleting")
        }
        if (tileSet.defaultSet) {
            return qsTr("%1 tiles").arg(tileSet.savedTileCountStr)
        }
        if (tileSet.downloading) {
            return pausing ? qsTr("Pausing") : qsTr("Downloading %1%").arg(percent)
        }
        if (tileSet.complete) {
            return qsTr("Complete")
        }
        if (tileSet.errorCount > 0) {
            return qsTr("%1% (%2 errors)").arg(percent).arg(tileSet.errorCountStr)
        }
        return qsTr("Paused at %1%").arg(percent)
    }

    Connections {
        target: root.tileSet
        function onDownloadingChanged() {
            if (!root.tileSet.downloading) {
                root.pausing = false
            }
        }
    }

    ZvtPalette { id: zvtPal }

    CheckBox {
        objectName: "tileSetSelect"
        visible: root.selectable
        enabled: !root.busy && root.tileSet !== null && !root.tileSet.deleting
        checked: root.tileSet !== null && root.tileSet.selected
        // The box follows the set again after the click (select all and none change the set).
        onToggled: {
            root.tileSet.selected = checked
            checked = Qt.binding(function() { return root.tileSet !== null && root.tileSet.selected })
        }
    }
    ColumnLayout {
        spacing: 0
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 26
        Label {
            textFormat: Text.PlainText
            objectName: "tileSetName"
            text: root.tileSet ? root.tileSet.name : ""
            font.bold: true
            color: zvtPal.text
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "tileSetType"
            text: !root.tileSet ? ""
                  : root.tileSet.defaultSet ? qsTr("Tiles cached while the maps are shown")
                  : qsTr("%1, zoom %2 to %3").arg(root.tileSet.mapTypeStr).arg(root.tileSet.minZoom).arg(root.tileSet.maxZoom)
            color: zvtPal.text
            opacity: 0.8
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
    ColumnLayout {
        spacing: 0
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22
        Label {
            textFormat: Text.PlainText
            objectName: "tileSetSize"
            // The status text tells only of size changes; read again when the counts move, since it depends on
            // them too (the last saved tile's size comes before its count).
            text: root.tileSet ? (root.tileSet.savedTileCount, root.tileSet.totalTileCount, root.tileSet.downloadStatus) : ""
            color: zvtPal.text
        }
        Label {
            textFormat: Text.PlainText
            objectName: "tileSetTiles"
            visible: root.tileSet && !root.tileSet.defaultSet
            text: root.tileSet ? qsTr("%1 of %2 tiles").arg(root.tileSet.savedTileCountStr).arg(root.tileSet.totalTileCountStr) : ""
            color: zvtPal.text
            opacity: 0.8
        }
    }
    ColumnLayout {
        spacing: 0
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
        Label {
            textFormat: Text.PlainText
            objectName: "tileSetState"
            text: root.stateText
            color: root.tileSet && root.tileSet.errorCount > 0 && !root.tileSet.downloading ? zvtPal.warningText : zvtPal.text
        }
        ProgressBar {
            objectName: "tileSetProgress"
            visible: root.tileSet && !root.tileSet.defaultSet
            from: 0
            to: 100
            value: root.percent
            Layout.fillWidth: true
        }
    }
    Button {
        objectName: "tileSetPause"
        visible: root.tileSet && !root.tileSet.defaultSet && root.tileSet.downloading
        enabled: !root.pausing
        text: qsTr("Pause")
        onClicked: {
            root.pausing = true
            root.tileSet.cancelDownloadTask()
        }
    }
    Button {
        objectName: "tileSetResume"
        visible: root.tileSet && !root.tileSet.defaultSet && !root.tileSet.downloading && !root.tileSet.complete
        enabled: root.tileSet !== null && !root.tileSet.deleting
        text: qsTr("Resume")
        onClicked: root.tileSet.resumeDownloadTask()
    }
    Button {
        objectName: "tileSetRename"
        visible: root.tileSet && !root.tileSet.defaultSet
        enabled: root.tileSet !== null && !root.tileSet.deleting
        text: qsTr("Rename")
        onClicked: root.renameRequested(root.tileSet)
    }
    Button {
        objectName: "tileSetDelete"
        enabled: root.tileSet !== null && !root.tileSet.deleting && !root.busy
        text: qsTr("Delete")
        onClicked: root.deleteRequested(root.tileSet)
    }
}

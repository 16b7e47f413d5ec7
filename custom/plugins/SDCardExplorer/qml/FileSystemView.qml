import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The SD card's directory tree, over a tree model of its own that the listings of the given FTP controller fill.
// A click opens or closes a directory, makes it the model's current directory (the table shows it) and lists it
// when it opens; once the listing has arrived the directory opens to show what it found.
TreeView {
    id: root
    objectName: "fileSystemView"

    property alias rootIndex: fileSystemModel.rootIndex
    property alias fileSystemFtpController: fileSystemModel.ftpController
    readonly property alias fileSystemModel: fileSystemModel
    property int highlightedRow: -1
    property int lastExpandedRow: -1
    property bool _listed: false

    signal fileClicked(string filePath)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: fileSystemModel

    FileSystemModel { id: fileSystemModel; objectName: "fileSystemModel" }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    /// Lists "/" the first time, never again.
    function initDirectoryList() {
        if (_listed) {
            return
        }
        _listed = true
        fileSystemModel.listDirectory("/")
    }

    function clickRow(row) {
        var index = modelIndex(Qt.point(0, row))
        var wasExpanded = isExpanded(row)
        toggleExpanded(row)
        highlightedRow = row
        fileSystemModel.currentIndex = index
        if (fileSystemModel.data(index, FileSystemModel.IsDirRole)) {
            if (!wasExpanded) {
                lastExpandedRow = row
                fileSystemModel.listDirectory(fileSystemModel.data(index, FileSystemModel.FilePathRole))
            }
        } else {
            fileClicked(fileSystemModel.data(index, FileSystemModel.FilePathRole))
        }
    }

    function _afterLayoutChange() {
        forceLayout()
        // A directory without children cannot open: the one clicked last opens once its children are there.
        if (lastExpandedRow >= 0 && lastExpandedRow < rows && !isExpanded(lastExpandedRow)) {
            expand(lastExpandedRow)
        }
    }

    onCollapsed: lastExpandedRow = -1
    Component.onCompleted: {
        toggleExpanded(0)
        // "/" has no children until it is listed: it opens once they are there.
        lastExpandedRow = 0
    }

    Connections {
        target: fileSystemModel
        function onLayoutChanged() { Qt.callLater(root._afterLayoutChange) }
    }

    delegate: Item {
        id: rowItem

        required property TreeView treeView
        required property bool isTreeNode
        required property bool expanded
        required property bool hasChildren
        required property int depth
        required property int row
        required property string fileName
        required property string filePath
        required property bool isDir

        objectName: "fileSystemRow_" + filePath
        implicitWidth: root.width
        implicitHeight: ScreenTools.defaultFontPixelHeight * 1.6

        Rectangle {
            anchors.fill: parent
            color: zvtPal.buttonHighlight
            opacity: 0.6
            visible: rowItem.row === root.highlightedRow
        }

        Row {
            x: rowItem.depth * ScreenTools.defaultFontPixelWidth * 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: ScreenTools.defaultFontPixelWidth / 2

            Label {
                textFormat: Text.PlainText
                width: ScreenTools.defaultFontPixelWidth * 1.5
                text: rowItem.hasChildren ? (rowItem.expanded ? "▾" : "▸") : ""
                color: zvtPal.text
            }
            Item {
                width: ScreenTools.defaultFontPixelHeight
                height: width
                Image {
                    id: rowIcon
                    anchors.fill: parent
                    source: rowItem.isDir ? "qrc:/Plugins/SDCardExplorer/img/folder_custom.png"
                                          : "qrc:/Plugins/SDCardExplorer/img/generic_file.svg"
                    sourceSize: Qt.size(width, height)
                    visible: false
                }
                ColorOverlay {
                    anchors.fill: rowIcon
                    source: rowIcon
                    color: rowItem.isDir ? "#ffaa00" : zvtPal.text
                }
            }
            Label {
                textFormat: Text.PlainText
                text: rowItem.fileName
                color: zvtPal.text
            }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onClicked: root.clickRow(rowItem.row)
        }
    }
}

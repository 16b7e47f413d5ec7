import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A collapsible section of the scanner view: a header that toggles it (with room for a header text of its own)
// and the section's rows below.
ColumnLayout {
    id: root
    property string title
    property bool expanded: true
    /// Items shown at the right of the title.
    default property alias content: body.data
    property alias headerContent: headerExtra.data
    signal toggleRequested(bool expanded)

    spacing: ScreenTools.defaultFontPixelHeight / 4

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Rectangle {
        objectName: "ridSectionHeader_" + root.title
        Layout.fillWidth: true
        implicitHeight: headerRow.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
        color: zvtPal.windowShade
        radius: 3
        RowLayout {
            id: headerRow
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: ScreenTools.defaultFontPixelWidth }
            Label {
                textFormat: Text.PlainText
                text: root.expanded ? "\u25BE" : "\u25B8"
                color: zvtPal.text
            }
            Label {
                textFormat: Text.PlainText
                text: root.title
                font.bold: true
                color: zvtPal.text
            }
            Item { Layout.fillWidth: true }
            Row {
                id: headerExtra
                spacing: ScreenTools.defaultFontPixelWidth / 2
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.toggleRequested(!root.expanded)
        }
    }

    ColumnLayout {
        id: body
        objectName: "ridSectionBody_" + root.title
        visible: root.expanded
        Layout.fillWidth: true
        Layout.leftMargin: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 6
    }
}

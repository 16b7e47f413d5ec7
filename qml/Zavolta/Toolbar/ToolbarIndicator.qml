import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One toolbar indicator: a short text that opens a small panel below it on click.
Item {
    id: root
    implicitWidth: label.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    implicitHeight: parent ? parent.height : label.implicitHeight

    property alias text: label.text
    property color textColor: zvtPal.text
    /// The panel's content.
    property Component panel: null
    readonly property alias panelOpen: popup.opened

    function closePanel() { popup.close() }

    ZvtPalette { id: zvtPal }

    Label {
        id: label
        anchors.centerIn: parent
        color: root.textColor
        font.pointSize: ScreenTools.defaultFontPointSize
        font.bold: true
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.panel !== null
        onClicked: popup.opened ? popup.close() : popup.open()
    }

    Popup {
        id: popup
        objectName: root.objectName + "Panel"
        y: root.height
        // Kept inside the window: a panel wider than the room right of its indicator moves left, one taller than
        // the room below the toolbar scrolls.
        margins: 0
        padding: ScreenTools.defaultFontPixelWidth
        // Takes the keyboard while open, so that Escape closes it (and reaches nothing else).
        focus: true
        property real _room: 400
        onAboutToShow: {
            var overlay = Overlay.overlay
            _room = overlay ? overlay.height - root.mapToItem(overlay, 0, root.height).y - ScreenTools.defaultFontPixelHeight : 400
            panelFlick.contentY = 0
        }
        background: Rectangle { color: zvtPal.window; border.color: zvtPal.text; radius: 4 }
        contentItem: Flickable {
            id: panelFlick
            objectName: root.objectName + "PanelScroll"
            implicitWidth: panelLoader.implicitWidth + (panelScrollBar.visible ? panelScrollBar.width : 0)
            implicitHeight: Math.min(panelLoader.implicitHeight, Math.max(popup._room - popup.topPadding - popup.bottomPadding, 0))
            contentWidth: panelLoader.implicitWidth
            contentHeight: panelLoader.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                id: panelScrollBar
                visible: panelFlick.contentHeight > panelFlick.height
                policy: ScrollBar.AlwaysOn
            }
            Loader {
                id: panelLoader
                sourceComponent: popup.opened ? root.panel : null
            }
        }
    }
}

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
        // Kept inside the window: a panel wider than the room right of its indicator moves left.
        margins: 0
        padding: ScreenTools.defaultFontPixelWidth
        background: Rectangle { color: zvtPal.window; border.color: zvtPal.text; radius: 4 }
        contentItem: Loader { sourceComponent: popup.opened ? root.panel : null }
    }
}

import QtQuick
import QtQuick.Controls

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A two-label switch: highlighted when on, grey when off, with a light knob over the label that is not active.
Rectangle {
    id: root

    property bool checked: false
    property string checkedString: qsTr("CG")
    property string uncheckedString: qsTr("Not CG")
    signal toggled()

    implicitWidth: labels.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    implicitHeight: ScreenTools.defaultFontPixelHeight * 1.6
    radius: height / 2
    color: checked ? zvtPal.buttonHighlight : "grey"
    opacity: enabled ? 1 : 0.5

    ZvtPalette { id: zvtPal }

    Rectangle {
        width: parent.width / 2 - 2
        height: parent.height - 4
        y: 2
        x: root.checked ? parent.width / 2 : 2
        radius: height / 2
        color: "#cecece"
    }
    Row {
        id: labels
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelWidth
        Label { textFormat: Text.PlainText; text: root.checkedString; color: "white"; width: Math.max(implicitWidth, root.width / 2 - ScreenTools.defaultFontPixelWidth); horizontalAlignment: Text.AlignHCenter }
        Label { textFormat: Text.PlainText; text: root.uncheckedString; color: "white"; width: Math.max(implicitWidth, root.width / 2 - ScreenTools.defaultFontPixelWidth); horizontalAlignment: Text.AlignHCenter }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            root.checked = !root.checked
            root.toggled()
        }
    }
}

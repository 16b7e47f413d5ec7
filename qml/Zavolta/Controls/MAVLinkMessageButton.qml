import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One message of the inspector's list: its component, its name (" *" while a field is plotted) and its rate.
Button {
    id: control
    property int compID: 0
    property string messageName
    property bool fieldSelected: false
    property real rateHz: 0

    checkable: true
    padding: ScreenTools.defaultFontPixelWidth / 2
    implicitHeight: ScreenTools.defaultFontPixelHeight * 1.8

    ZvtPalette { id: zvtPal }

    background: Rectangle {
        color: control.checked ? zvtPal.buttonHighlight : zvtPal.button
        border.color: zvtPal.buttonBorder
        radius: ScreenTools.defaultFontPixelWidth / 4
    }
    contentItem: RowLayout {
        spacing: ScreenTools.defaultFontPixelWidth
        readonly property color textColor: control.checked ? zvtPal.buttonHighlightText : zvtPal.buttonText
        Label {
            textFormat: Text.PlainText
            text: control.compID
            color: parent.textColor
            horizontalAlignment: Text.AlignRight
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 3
        }
        Label {
            textFormat: Text.PlainText
            objectName: "messageButtonName"
            text: control.messageName + (control.fieldSelected ? " *" : "")
            color: parent.textColor
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: control.rateHz.toFixed(1) + qsTr("Hz")
            color: parent.textColor
            horizontalAlignment: Text.AlignRight
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One value of the scanner view: its label with a colon, and the value.
RowLayout {
    id: root
    property string label
    property string value
    property alias valueColor: valueLabel.color

    objectName: "ridValue_" + label
    spacing: ScreenTools.defaultFontPixelWidth

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Label {
        textFormat: Text.PlainText
        text: root.label + ":"
        color: zvtPal.text
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 18
    }
    Label {
        textFormat: Text.PlainText
        id: valueLabel
        objectName: "ridValueText"
        text: root.value
        color: zvtPal.text
        Layout.fillWidth: true
        wrapMode: Text.WrapAnywhere
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A camera level from 0 to 100 (zoom, focus): shows the camera's level and sends the new one on release.
RowLayout {
    id: root
    spacing: ScreenTools.defaultFontPixelWidth / 2

    property string label: ""
    property real level: 0
    signal moved(real level)

    ZvtPalette { id: zvtPal }

    Label { textFormat: Text.PlainText; text: root.label; color: zvtPal.text }
    Slider {
        id: slider
        objectName: "slider"
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
        from: 0
        to: 100
        stepSize: 1
        value: root.level
        onPressedChanged: {
            if (!pressed) {
                root.moved(value)
                value = Qt.binding(function() { return root.level })
            }
        }
    }
    Label {
        textFormat: Text.PlainText
        text: Math.round(slider.value)
        color: zvtPal.text
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 3
    }
}

import QtQuick

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A vehicle-category tile of the creation form.
Rectangle {
    id: root

    property bool selected: false
    property alias source: image.source
    signal clicked()

    width: ScreenTools.defaultFontPixelWidth * 10
    height: width
    radius: 6
    color: selected ? zvtPalette.primaryButton : zvtPalette.button

    ZvtPalette { id: zvtPalette; colorGroupEnabled: true }

    Image {
        id: image
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth * 2
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    MouseArea { anchors.fill: parent; onClicked: root.clicked() }
}

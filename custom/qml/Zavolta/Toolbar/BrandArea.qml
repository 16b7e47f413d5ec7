import QtQuick
import QtQuick.Controls

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The edition's brand at the toolbar's end: its logo, light on the dark palette and dark on the light one,
// with the product's name and version beside it. Short of room it gives way whole: the name first, then the logo,
// never a part of either.
Item {
    id: root
    objectName: "brandArea"

    readonly property bool indoor: zvtPal.globalTheme === ZvtPalette.Dark
    readonly property string pluginImage: Zavolta.corePlugin
                                          ? (indoor ? Zavolta.corePlugin.brandImageIndoor : Zavolta.corePlugin.brandImageOutdoor) : ""
    /// The logo shown, as a URL.
    readonly property string imageSource: pluginImage !== "" ? "qrc:" + pluginImage : ""
    readonly property real _spacing: ScreenTools.defaultFontPixelWidth

    implicitHeight: ScreenTools.defaultFontPixelHeight * 2
    // The whole brand's width, whatever shows of it.
    implicitWidth: image.width + _spacing + name.implicitWidth

    ZvtPalette { id: zvtPal }

    Image {
        id: image
        objectName: "brandImage"
        anchors.verticalCenter: parent.verticalCenter
        height: root.height * 0.8
        width: height * 180 / 48
        visible: root.width >= width - 0.5
        source: root.imageSource
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    Label {
        id: name
        textFormat: Text.PlainText
        objectName: "brandName"
        x: image.width + root._spacing
        anchors.verticalCenter: parent.verticalCenter
        visible: root.width >= root.implicitWidth - 0.5
        text: Qt.application.name + " " + Qt.application.version
        color: zvtPal.text
        font.pointSize: ScreenTools.smallFontPointSize
    }
}

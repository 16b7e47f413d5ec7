import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The edition's brand at the toolbar's end: its logo, light on the dark palette and dark on the light one,
// with the product's name and version beside it.
Item {
    id: root
    objectName: "brandArea"

    readonly property bool indoor: zvtPal.globalTheme === ZvtPalette.Dark
    readonly property string pluginImage: Zavolta.corePlugin
                                          ? (indoor ? Zavolta.corePlugin.brandImageIndoor : Zavolta.corePlugin.brandImageOutdoor) : ""
    /// The logo shown, as a URL.
    readonly property string imageSource: pluginImage !== "" ? "qrc:" + pluginImage : ""

    implicitHeight: ScreenTools.defaultFontPixelHeight * 2
    implicitWidth: row.implicitWidth

    ZvtPalette { id: zvtPal }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelWidth

        Image {
            objectName: "brandImage"
            Layout.preferredHeight: root.height * 0.8
            Layout.preferredWidth: Layout.preferredHeight * 180 / 48
            source: root.imageSource
            sourceSize.height: Layout.preferredHeight
            fillMode: Image.PreserveAspectFit
            smooth: true
        }

        Label {
            textFormat: Text.PlainText
            objectName: "brandName"
            text: Qt.application.name + " " + Qt.application.version
            color: zvtPal.text
            font.pointSize: ScreenTools.smallFontPointSize
        }
    }
}

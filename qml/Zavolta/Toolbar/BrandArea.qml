import QtQuick

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The brand at the toolbar's end: the user's brand image when one is set, else the core plug-in's, for the
// dark (indoor) or the light (outdoor) palette; empty when there is none.
Item {
    id: root
    objectName: "brandArea"

    readonly property var brandSettings: Zavolta.settingsManager ? Zavolta.settingsManager.brandImageSettings : null
    readonly property bool indoor: zvtPal.globalTheme === ZvtPalette.Dark
    readonly property string userImage: brandSettings
                                        ? String(indoor ? brandSettings.userBrandImageIndoor.rawValue
                                                        : brandSettings.userBrandImageOutdoor.rawValue) : ""
    readonly property string pluginImage: Zavolta.corePlugin
                                          ? (indoor ? Zavolta.corePlugin.brandImageIndoor : Zavolta.corePlugin.brandImageOutdoor) : ""
    /// The image shown, as a URL; empty when none is set. A path's parts are encoded: "#", "%" and "?" are a file
    /// name's letters, not a URL's.
    readonly property string imageSource: userImage !== "" ? (userImage.indexOf(":/") > 0 ? userImage
                                                                                         : "file://" + userImage.split("/").map(encodeURIComponent).join("/"))
                                                           : (pluginImage !== "" ? "qrc:" + pluginImage : "")

    implicitHeight: ScreenTools.defaultFontPixelHeight * 2
    implicitWidth: image.status === Image.Ready ? implicitHeight * image.sourceSize.width / Math.max(1, image.sourceSize.height) : 0
    visible: implicitWidth > 0

    ZvtPalette { id: zvtPal }

    Image {
        id: image
        objectName: "brandImage"
        anchors.fill: parent
        source: root.imageSource
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}

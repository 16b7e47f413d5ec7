import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The drop area while no module is chosen: the neutral battery picture and the hint.
ColumnLayout {
    objectName: "batteryUnselect"
    spacing: ScreenTools.defaultFontPixelHeight / 2

    ZvtPalette { id: zvtPal }

    Image {
        objectName: "batteryUnselectImage"
        Layout.alignment: Qt.AlignHCenter
        source: zvtPal.globalTheme === ZvtPalette.Light ? "qrc:/Plugins/BatterySettingsManager/img/battery_black.png"
                                                        : "qrc:/Plugins/BatterySettingsManager/img/battery.png"
        sourceSize.width: ScreenTools.defaultFontPixelWidth * 14
        fillMode: Image.PreserveAspectFit
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("Drag the power module image here.")
        color: zvtPal.text
    }
}

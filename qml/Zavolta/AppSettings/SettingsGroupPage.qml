import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// Every visible setting of one settings group, a fact editor each.
ScrollView {
    id: root
    objectName: "settingsGroupPage"
    clip: true
    contentWidth: availableWidth

    property var group: null
    property string title: ""
    readonly property alias facts: factList.facts

    ZvtPalette { id: zvtPal }

    ColumnLayout {
        width: root.availableWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            textFormat: Text.PlainText
            text: root.title
            font.pointSize: ScreenTools.largeFontPointSize
            font.bold: true
            color: zvtPal.text
        }

        SettingsFactList {
            id: factList
            group: root.group
            Layout.fillWidth: true
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The saved communication links: connect or disconnect each.
ScrollView {
    id: root
    objectName: "linksPage"
    clip: true
    contentWidth: availableWidth
    property string title: qsTr("Comm Links")

    ZvtPalette { id: zvtPal }

    ColumnLayout {
        width: root.availableWidth
        Label { text: root.title; font.pointSize: ScreenTools.largeFontPointSize; font.bold: true; color: zvtPal.text }
        Label {
            visible: linkRepeater.count === 0
            text: qsTr("No links are configured.")
            color: zvtPal.text
        }
        Repeater {
            id: linkRepeater
            model: Zavolta.linkManager ? Zavolta.linkManager.linkConfigurations : null
            delegate: RowLayout {
                required property var object
                Label { text: object.name; color: zvtPal.text; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                Button {
                    text: object.link ? qsTr("Disconnect") : qsTr("Connect")
                    onClicked: object.link ? object.link.disconnect() : Zavolta.linkManager.createConnectedLink(object)
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../FactControls"

// Every visible setting of one settings group, a label and a fact editor each.
ColumnLayout {
    id: root
    spacing: ScreenTools.defaultFontPixelHeight / 2

    property var group: null

    /// The group's settings facts, in their property order, without the hidden ones.
    readonly property var facts: {
        var list = []
        if (!group) {
            return list
        }
        for (var key in group) {
            var value = group[key]
            if (value && typeof value === "object" && typeof value.validate === "function"
                    && value.shortDescription !== undefined && value.visible !== false) {
                list.push(value)
            }
        }
        return list
    }

    ZvtPalette { id: zvtPal }

    Repeater {
        model: root.facts
        delegate: GridLayout {
            required property var modelData
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth * 2
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                text: modelData.shortDescription !== "" ? modelData.shortDescription : modelData.name
                color: zvtPal.text
                wrapMode: Text.WordWrap
                ToolTip.visible: hover.hovered && modelData.longDescription !== ""
                ToolTip.text: modelData.longDescription
                HoverHandler { id: hover }
            }
            FactEditor { fact: modelData }
        }
    }
}

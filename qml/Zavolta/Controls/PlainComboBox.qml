import QtQuick
import QtQuick.Controls

// A combo box whose rows are drawn as plain text, for choices from a vehicle, a file or a server. Its shown text
// is a text field, which never reads markup.
ComboBox {
    id: control
    delegate: ItemDelegate {
        id: row
        required property int index
        required property var model
        required property var modelData
        width: ListView.view.width
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole]) : modelData
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
        contentItem: Text {
            text: row.text
            textFormat: Text.PlainText
            font: row.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: row.highlighted ? control.palette.highlightedText : control.palette.text
        }
    }
}

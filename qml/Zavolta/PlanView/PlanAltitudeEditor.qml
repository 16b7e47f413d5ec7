import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// Asks for the altitude of a point just placed on the map (a rally point, the breach return point): the field
// opens with the point's altitude selected, Return or "Done" stores what was typed when the fact takes it.
Popup {
    id: root
    objectName: "planAltitudeEditor"
    modal: false
    focus: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    padding: ScreenTools.defaultFontPixelWidth

    property string title: ""
    property var fact: null
    property string errorText: ""

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    /// Opens the editor on the fact.
    function edit(title, fact) {
        root.title = title
        root.fact = fact
        errorText = ""
        field.text = fact ? fact.valueString : ""
        open()
        field.forceActiveFocus()
        field.selectAll()
    }

    /// Stores the typed value; false, with the fact's error shown, when the fact refuses it.
    function commit() {
        if (!fact) {
            return true
        }
        var error = fact.validate(field.text, false)
        errorText = error
        if (error !== "") {
            return false
        }
        fact.value = field.text
        return true
    }

    background: Rectangle {
        color: zvtPal.window
        border.color: zvtPal.buttonHighlight
        border.width: 1
        radius: 4
    }

    ColumnLayout {
        spacing: ScreenTools.defaultFontPixelHeight / 2
        Label {
            textFormat: Text.PlainText
            objectName: "planAltitudeTitle"
            text: root.title
            font.bold: true
            color: zvtPal.text
        }
        RowLayout {
            Label { text: qsTr("Altitude"); color: zvtPal.text }
            TextField {
                id: field
                objectName: "planAltitudeField"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12
                selectByMouse: true
                color: root.errorText !== "" ? zvtPal.colorRed : zvtPal.text
                onTextEdited: root.errorText = ""
                onAccepted: if (root.commit()) root.close()
            }
            Label { textFormat: Text.PlainText; text: root.fact ? root.fact.units : ""; color: zvtPal.text }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "planAltitudeError"
            visible: root.errorText !== ""
            text: root.errorText
            color: zvtPal.colorRed
            wrapMode: Text.WordWrap
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 40
        }
        Button {
            objectName: "planAltitudeDone"
            Layout.alignment: Qt.AlignRight
            text: qsTr("Done")
            onClicked: if (root.commit()) root.close()
        }
    }
}

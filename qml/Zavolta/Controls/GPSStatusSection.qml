import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0

// One receiver's status rows: satellites, fix and HDOP, under an optional heading.
ColumnLayout {
    id: root

    /// The receiver's GPS facts, or null.
    property var gps: null
    property string title: ""

    visible: gps !== null

    ZvtPalette { id: zvtPal }

    Label {
        textFormat: Text.PlainText
        visible: root.title !== ""
        text: root.title
        font.bold: true
        color: zvtPal.text
    }
    GridLayout {
        columns: 2
        Label { text: qsTr("Satellites"); color: zvtPal.text }
        Label { textFormat: Text.PlainText; text: root.gps ? root.gps.count.valueString : ""; color: zvtPal.text }
        Label { text: qsTr("Fix"); color: zvtPal.text }
        Label { textFormat: Text.PlainText; text: root.gps ? root.gps.lock.enumOrValueString : ""; color: zvtPal.text }
        Label { text: qsTr("HDOP"); color: zvtPal.text }
        Label { textFormat: Text.PlainText; text: root.gps ? root.gps.hdop.valueString : ""; color: zvtPal.text }
    }
}

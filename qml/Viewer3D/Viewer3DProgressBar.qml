import QtQuick
import QtQuick.Controls

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// A progress bar with its text and percentage, shown while the value is below 100.
Rectangle {
    id: root

    property real progressValue: 100.0
    property string progressText: qsTr("Progress")

    height: column.height + ScreenTools.defaultFontPixelHeight
    radius: ScreenTools.defaultFontPixelWidth * 2
    color: zvtPal.windowShadeDark
    visible: opacity > 0
    opacity: progressValue < 100 ? 1 : 0

    Behavior on opacity {
        NumberAnimation { duration: 300 }
    }

    ZvtPalette { id: zvtPal }

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - ScreenTools.defaultFontPixelWidth * 2
        spacing: ScreenTools.defaultFontPixelHeight * 0.25

        ProgressBar {
            width: parent.width
            from: 0
            to: 100
            value: root.progressValue
        }

        Text {
            textFormat: Text.PlainText
            objectName: "progressText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.progressText + Math.floor(root.progressValue) + " %"
            font.bold: true
            color: zvtPal.text
        }
    }
}

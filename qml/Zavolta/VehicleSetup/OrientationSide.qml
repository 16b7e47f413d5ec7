import QtQuick
import QtQuick.Controls

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One side of an orientation calibration: its name and whether it is still to do, being captured or done.
Rectangle {
    id: root
    property string title
    property bool done
    property bool inProgress
    /// The text shown while the side is being captured.
    property string inProgressText: qsTr("Hold Still")

    implicitWidth: ScreenTools.defaultFontPixelWidth * 16
    implicitHeight: ScreenTools.defaultFontPixelHeight * 4
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: inProgress ? zvtPal.colorOrange : (done ? zvtPal.colorGreen : zvtPal.windowShade)
    border.width: 2
    border.color: inProgress || done ? color : zvtPal.colorRed

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Label {
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        color: root.inProgress || root.done ? "black" : zvtPal.text
        text: root.title + "\n" + (root.inProgress ? root.inProgressText : (root.done ? qsTr("Completed") : qsTr("Incomplete")))
    }
}

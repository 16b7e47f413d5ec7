import QtQuick
import QtQuick.Controls

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One side of an orientation calibration: the vehicle drawn on that side, its name and whether it is still to do,
// being captured or done.
Rectangle {
    id: root
    property string title
    /// The side drawn: "Down", "UpsideDown", "Left", "Right", "NoseDown" or "TailDown".
    property string side
    property bool done
    property bool inProgress
    /// While captured, the vehicle is to be turned on this side, not held still.
    property bool rotate
    /// The text shown while the side is being captured.
    property string inProgressText: qsTr("Hold Still")

    readonly property color ink: inProgress || done ? "black" : zvtPal.text

    implicitWidth: ScreenTools.defaultFontPixelWidth * 18
    implicitHeight: content.implicitHeight + ScreenTools.defaultFontPixelHeight
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: inProgress ? zvtPal.colorOrange : (done ? zvtPal.colorGreen : zvtPal.windowShade)
    border.width: 2
    border.color: inProgress || done ? color : zvtPal.colorRed

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Column {
        id: content
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelHeight / 4

        OrientationPicture {
            objectName: "orientationPicture_" + root.side
            anchors.horizontalCenter: parent.horizontalCenter
            width: ScreenTools.defaultFontPixelHeight * 5.5
            height: width
            side: root.side
            ink: root.ink
            rotate: root.rotate && root.inProgress
        }
        Label {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            color: root.ink
            text: root.title + "\n" + (root.inProgress ? root.inProgressText : (root.done ? qsTr("Completed") : qsTr("Incomplete")))
        }
    }
}

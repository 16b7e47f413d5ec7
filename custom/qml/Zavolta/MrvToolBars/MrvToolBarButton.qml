import QtQuick
import QtQuick.Controls

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One of the edition's toolbar indicators: a flat button that asks for one of the main window's views.
ToolButton {
    id: root

    /// The view asked for: "fly", "plan", "setup", "analyze" or "settings".
    property string view
    signal viewRequested(string name)

    implicitHeight: parent ? parent.height : ScreenTools.defaultFontPixelHeight * 2
    font.pointSize: ScreenTools.defaultFontPointSize
    font.bold: true
    onClicked: viewRequested(view)

    ZvtPalette { id: zvtPal }
    palette.buttonText: zvtPal.mainToolBarIcon
}

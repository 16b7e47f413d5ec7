import QtQuick
import QtQuick.Controls

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The parameter editor in a window of its own beside the main window.
ApplicationWindow {
    id: window
    objectName: "parameterEditorWindow"
    title: qsTr("Parameters")
    width: ScreenTools.defaultFontPixelWidth * 140
    height: ScreenTools.defaultFontPixelHeight * 40
    color: zvtPal.window

    /// The main window, whose palette the controls share.
    property var hostWindow: null
    palette: hostWindow ? hostWindow.palette : undefined

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Loader {
        objectName: "parameterEditorWindowLoader"
        anchors.fill: parent
        source: "qrc:/qml/Zavolta/VehicleSetup/ParameterEditor.qml"
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0
import "qrc:/qml/Zavolta/Controls"

// The gimbal indicator's "Camera Source" settings group: the active vehicle's camera gets a primary and a
// secondary image source, one request at a time.
ColumnLayout {
    id: root
    objectName: "cameraSourceSettings"
    spacing: ScreenTools.defaultFontPixelHeight / 2

    readonly property var extension: typeof CameraSourceExtension !== "undefined" ? CameraSourceExtension : null
    readonly property var cameraSource: extension ? extension.activeCameraSource : null

    visible: extension !== null

    /// The source value at a combo box's index; 0 when nothing is chosen.
    function sourceAt(index) {
        var values = cameraSource ? cameraSource.sourceList : []
        return index >= 0 && index < values.length ? values[index] : 0
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Label {
        text: qsTr("Camera Source")
        color: zvtPal.text
        font.bold: true
    }

    GridLayout {
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 2

        Label { text: qsTr("Primary Source"); color: zvtPal.text }
        PlainComboBox {
            id: primaryBox
            objectName: "cameraSourcePrimary"
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
            model: root.cameraSource ? root.cameraSource.sourceNameList : []
            currentIndex: -1
        }
        Label { text: qsTr("Secondary Source"); color: zvtPal.text }
        PlainComboBox {
            id: secondaryBox
            objectName: "cameraSourceSecondary"
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
            model: root.cameraSource ? root.cameraSource.sourceNameList : []
            currentIndex: -1
        }
    }

    Button {
        objectName: "cameraSourceSet"
        text: qsTr("Set Data Source")
        enabled: root.cameraSource !== null && root.cameraSource.sourceSettable
        onClicked: root.cameraSource.setCameraSource(0, root.sourceAt(primaryBox.currentIndex),
                                                     root.sourceAt(secondaryBox.currentIndex))
    }
}

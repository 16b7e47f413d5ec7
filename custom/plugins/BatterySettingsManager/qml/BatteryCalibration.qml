import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// ESC calibration through the parameter ESC_CALIBRATION. Part of the page, not shown on it.
ColumnLayout {
    id: root
    objectName: "batteryCalibration"

    property var controller: null
    readonly property var escCalibration: controller && controller.parameterExists(-1, "ESC_CALIBRATION")
                                          ? controller.getParameterFact(-1, "ESC_CALIBRATION", false) : null

    ZvtPalette { id: zvtPal }

    Label {
        text: qsTr("ESC Calibration")
        color: zvtPal.text
        font.bold: true
    }
    Label {
        text: qsTr("WARNING: Remove props prior to calibration!")
        color: zvtPal.warningText
    }
    Button {
        text: qsTr("Calibrate")
        enabled: root.escCalibration !== null
        onClicked: root.escCalibration.rawValue = 3
    }
}

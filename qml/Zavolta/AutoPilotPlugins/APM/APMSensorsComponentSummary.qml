import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

// The ArduPilot sensors summary: whether the compass and the accelerometer are calibrated.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth * 2

    APMSensorsComponentController { id: controller }

    Label { text: qsTr("Compass:") }
    Label { textFormat: Text.PlainText; objectName: "sensorsSummaryCompass"; text: controller.compassSetupNeeded ? qsTr("Setup required") : qsTr("Ready") }
    Label { text: qsTr("Accelerometer:") }
    Label { textFormat: Text.PlainText; objectName: "sensorsSummaryAccel"; text: controller.accelSetupNeeded ? qsTr("Setup required") : qsTr("Ready") }
}

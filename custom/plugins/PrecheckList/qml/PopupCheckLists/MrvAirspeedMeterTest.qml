import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Custom.Widgets 1.0
import Morvane.Plugins.QmlModes 1.0

// The airspeed indicator check: zero the sensor, then blow into it until the airspeed reaches the pass value.
// Closing the page does not pass the check.
MrvPopupDialog {
    id: page
    objectName: "airspeedMeterTest"
    title: qsTr("Airspeed Check")

    readonly property bool zeroingStep: action.status <= PrecheckAirspeedAction.AirspeedClearErrorStatus

    PrecheckAirspeedAction {
        id: action
        objectName: "airspeedAction"
        vehicle: page.vehicle
        onPassed: {
            page.passed()
            page.close()
        }
    }

    RowLayout {
        Label { text: qsTr("Current Airspeed:") }
        Label {
            textFormat: Text.PlainText
            objectName: "currentAirspeed"
            text: (page.vehicle ? Math.floor(page.vehicle.airSpeed.rawValue * 100) / 100 : 0) + " m/s"
        }
    }
    Label {
        textFormat: Text.PlainText
        objectName: "airspeedStepText"
        Layout.maximumWidth: 420
        wrapMode: Text.WordWrap
        text: page.zeroingStep
              ? qsTr("Block the wind in front of the airspeed sensor, but do not block the static pressure tube, then click \u201cZero Airspeed.\u201d")
              : qsTr("After clicking Start, blow into the airspeed sensor until the check is complete.")
    }
    Button {
        objectName: "zeroAirspeedButton"
        visible: page.zeroingStep
        text: qsTr("Zero airspeed")
        enabled: action.status !== PrecheckAirspeedAction.AirspeedClearingStatus
        onClicked: action.clearAirspeed()
    }
    Button {
        objectName: "startAirspeedButton"
        visible: !page.zeroingStep
        text: qsTr("Start")
        enabled: action.status !== PrecheckAirspeedAction.AirspeedTestingStatus
        onClicked: action.airspeedTest()
    }
}

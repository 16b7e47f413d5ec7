import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Custom.Widgets 1.0

// The camera check: triggers the vehicle's camera and counts its trigger points. Closing the page passes.
MrvPopupDialog {
    id: page
    objectName: "triggerCamera"
    title: qsTr("Camera Test")

    readonly property int triggerCount: vehicle ? vehicle.cameraTriggerPoints.count : 0

    onClosed: passed()

    Label {
        text: qsTr("Tip: Click the \u201cTrigger\u201d button to perform a camera photo test.")
    }
    Label {
        textFormat: Text.PlainText
        objectName: "triggerCounter"
        text: qsTr("Number of triggers:%1").arg(("00000" + page.triggerCount).slice(-5))
    }
    Button {
        id: triggerButton
        objectName: "triggerButton"
        text: qsTr("trigger")
        enabled: page.vehicle !== null && !holdOff.running
        onClicked: {
            page.vehicle.triggerSimpleCamera()
            holdOff.start()
        }
        Timer { id: holdOff; interval: 500 }
    }
}

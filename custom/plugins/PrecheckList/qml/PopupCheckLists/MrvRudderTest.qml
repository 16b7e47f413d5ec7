import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Custom.Widgets 1.0
import Morvane.Plugins.QmlModes 1.0

// The control-surface test: "Starting check" switches to the first mode, "Confirm" to the next and, once more,
// passes. Closing the page does not pass the check.
MrvPopupDialog {
    id: page
    objectName: "rudderTest"
    title: action.name

    property bool started: false

    PrecheckRudderAction {
        id: action
        objectName: "rudderAction"
        vehicle: page.vehicle
        onPassed: {
            page.passed()
            page.close()
        }
    }

    Label {
        textFormat: Text.PlainText
        objectName: "rudderTips"
        Layout.maximumWidth: 460
        wrapMode: Text.WordWrap
        font.pixelSize: 20
        text: action.currentTips
    }
    Button {
        id: stepButton
        objectName: "rudderStepButton"
        text: page.started ? qsTr("Confirm") : qsTr("Starting check")
        onClicked: {
            enabled = false
            var ok = page.started ? action.next() : action.start()
            if (ok && !page.started) {
                page.started = true
            }
            if (!ok) {
                console.log("mode change failed")
                enabled = true
            } else {
                rearm.start()
            }
        }
        Timer {
            id: rearm
            interval: 5000
            onTriggered: stepButton.enabled = true
        }
    }
}

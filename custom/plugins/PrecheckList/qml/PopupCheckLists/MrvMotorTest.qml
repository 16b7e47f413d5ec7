import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Custom.Widgets 1.0
import Morvane.Plugins.QmlModes 1.0

// The motor check: motors A to H one at a time, or all in sequence, at the throttle and for the duration given.
// Closing the page passes the check.
MrvPopupDialog {
    id: page
    objectName: "motorTest"
    title: action.name

    property int throttle: 15
    property int duration: 5
    property bool testing: false

    /// The throttle field's text as a percentage: not a number gives 15.
    function throttleFrom(text) {
        var value = parseInt(text)
        return isNaN(value) ? 15 : value
    }
    /// The duration field's text in seconds: not a number gives 2.
    function durationFrom(text) {
        var value = parseInt(text)
        return isNaN(value) ? 2 : value
    }

    onClosed: passed()
    Component.onDestruction: PrecheckList.hidePlanCompleteDialog = false

    PrecheckMotorAction {
        id: action
        vehicle: page.vehicle
    }
    Timer {
        id: testTimer
        onTriggered: page.testing = false
    }
    function _runFor(seconds) {
        testing = true
        testTimer.interval = Math.max(seconds, 0) * 1000
        testTimer.restart()
    }

    Label {
        textFormat: Text.PlainText
        Layout.maximumWidth: 480
        wrapMode: Text.WordWrap
        text: qsTr("Note: Always maintain a safe distance during operation to prevent accidents. After testing is complete, click the 'Close' button to pass the test. The 'Test' button will automatically stop after %1s. Due to current firmware limitations, you need to wait for one test to finish before starting another, otherwise the command may fail.").arg(Math.round(page.duration))
    }
    Switch {
        id: confirmSwitch
        objectName: "testConfirm"
        text: qsTr("Test Confirm")
        onCheckedChanged: PrecheckList.hidePlanCompleteDialog = checked
    }
    GridLayout {
        columns: 2
        enabled: confirmSwitch.checked
        Label { text: qsTr("Throttle") }
        TextField {
            objectName: "throttleField"
            text: page.throttle
            onEditingFinished: { page.throttle = page.throttleFrom(text); text = page.throttle }
            onActiveFocusChanged: if (!activeFocus) { page.throttle = page.throttleFrom(text); text = page.throttle }
        }
        Label { text: qsTr("Duration") }
        TextField {
            objectName: "durationField"
            text: page.duration
            onEditingFinished: { page.duration = page.durationFrom(text); text = page.duration }
            onActiveFocusChanged: if (!activeFocus) { page.duration = page.durationFrom(text); text = page.duration }
        }
    }
    Label { text: qsTr("Motor Selection") }
    RowLayout {
        enabled: confirmSwitch.checked
        Repeater {
            model: ["A", "B", "C", "D", "E", "F", "G", "H"]
            ColumnLayout {
                required property var modelData
                required property int index
                Label { textFormat: Text.PlainText; text: modelData; Layout.alignment: Qt.AlignHCenter }
                Button {
                    objectName: "motorTest_" + modelData
                    text: qsTr("Test")
                    enabled: !page.testing && page.vehicle !== null
                    onClicked: {
                        page.vehicle.motorTest(index + 1, page.throttle, page.duration, false)
                        page._runFor(page.duration)
                    }
                }
            }
        }
    }
    Button {
        objectName: "sequentialTest"
        text: qsTr("Sequentially Test")
        enabled: confirmSwitch.checked && !page.testing && page.vehicle !== null
        onClicked: {
            var count = action.motorTestAll(page.vehicle, page.throttle, page.duration, -1)
            if (count === 0) {
                var window = page.parent && page.parent.Window ? page.parent.Window.window : null
                var text = qsTr("Unable to find the number of motors for the current drone model. Please verify that the model is correct. Current model: %1").arg(page.vehicle.vehicleTypeString)
                if (window && typeof window.showCriticalVehicleMessage === "function") {
                    window.showCriticalVehicleMessage(text)
                } else {
                    console.warn(text)
                }
                return
            }
            page._runFor(count * page.duration)
        }
    }
}

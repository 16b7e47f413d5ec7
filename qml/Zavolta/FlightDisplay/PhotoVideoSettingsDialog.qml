import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Vehicle 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../Controls"

// The settings dialog of the photo and video control: single or interval photos, one row per setting the
// camera offers now (the list follows the camera's exclusions), and the camera's reset and storage format,
// each after a confirmation.
Dialog {
    id: root
    objectName: "cameraSettingsDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("Camera Settings")
    standardButtons: Dialog.Close

    property var camera: null
    property bool simulated: false
    readonly property bool timeLapse: camera !== null && camera.photoCaptureMode === MavlinkCameraControl.PHOTO_CAPTURE_TIMELAPSE

    /// Stores a typed photo interval (seconds) or count into the camera it was typed for; returns the error, or
    /// "" when stored.
    function setLapse(camera, field, text) {
        var value = Number(text)
        if (text.trim() === "" || !isFinite(value)) {
            return qsTr("Not a number")
        }
        if (field === "interval") {
            if (value <= 0 || value > 3600) {
                return qsTr("Between 0 and 3600 seconds")
            }
            camera.photoLapse = value
        } else {
            if (value < 0 || value > 10000 || Math.floor(value) !== value) {
                return qsTr("A whole number from 0 to 10000")
            }
            camera.photoLapseCount = value
        }
        return ""
    }

    /// Asks before an action that changes the camera: text, then the function run on Yes with the camera shown
    /// now, which the answer goes to also after another vehicle became active.
    function confirm(text, action) {
        var asked = camera
        if (!asked || !question.ask(Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null)) {
            return
        }
        confirmDialog.text = text
        confirmDialog.action = function() { action(asked) }
        confirmDialog.open()
    }
    VehicleQuestion {
        id: question
        onGone: confirmDialog.close()
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ScrollView {
        id: scroll
        implicitWidth: content.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
        implicitHeight: Math.min(content.implicitHeight, root.parent ? root.parent.height * 0.7 : 400)
        clip: true

        ColumnLayout {
            id: content
            spacing: ScreenTools.defaultFontPixelHeight / 2

            Label {
                textFormat: Text.PlainText
                color: zvtPal.text
                font.bold: true
                text: root.camera ? root.camera.modelName : ""
            }

            GridLayout {
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                rowSpacing: ScreenTools.defaultFontPixelHeight / 3
                visible: root.camera !== null && root.camera.capturesPhotos && !root.simulated

                Label { text: qsTr("Photo Mode"); color: zvtPal.text }
                ComboBox {
                    objectName: "photoCaptureMode"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                    model: [qsTr("Single"), qsTr("Time Lapse")]
                    currentIndex: root.timeLapse ? 1 : 0
                    onActivated: function(index) {
                        root.camera.photoCaptureMode = index === 1 ? MavlinkCameraControl.PHOTO_CAPTURE_TIMELAPSE
                                                                   : MavlinkCameraControl.PHOTO_CAPTURE_SINGLE
                    }
                }
                Label { visible: root.timeLapse; text: qsTr("Photo Interval (s)"); color: zvtPal.text }
                CheckedTextField {
                    objectName: "photoLapse"
                    visible: root.timeLapse
                    value: root.camera ? root.camera.photoLapse : ""
                    owner: root.camera
                    submit: function(text, camera) { return root.setLapse(camera, "interval", text) }
                }
                Label { visible: root.timeLapse; text: qsTr("Photo Count (0: until stopped)"); color: zvtPal.text }
                CheckedTextField {
                    objectName: "photoLapseCount"
                    visible: root.timeLapse
                    value: root.camera ? root.camera.photoLapseCount : ""
                    owner: root.camera
                    submit: function(text, camera) { return root.setLapse(camera, "count", text) }
                }
            }

            ColumnLayout {
                objectName: "cameraSettingRows"
                spacing: ScreenTools.defaultFontPixelHeight / 3
                Repeater {
                    model: root.camera && root.opened ? root.camera.activeSettings : []
                    delegate: CameraSettingRow {
                        required property string modelData
                        fact: root.camera.getFact(modelData)
                    }
                }
            }

            Label {
                textFormat: Text.PlainText
                visible: root.camera !== null && root.camera.activeSettings.length === 0 && !root.simulated
                text: root.camera && root.camera.paramComplete ? qsTr("The camera offers no settings.")
                                                               : qsTr("Reading the camera's settings…")
                color: zvtPal.text
            }

            RowLayout {
                visible: !root.simulated
                Button {
                    objectName: "resetCameraButton"
                    text: qsTr("Reset Camera Defaults")
                    onClicked: root.confirm(qsTr("Reset all camera settings to their defaults?"),
                                            function(asked) { asked.resetSettings() })
                }
                Button {
                    objectName: "formatStorageButton"
                    visible: root.camera !== null && root.camera.storageStatus !== MavlinkCameraControl.STORAGE_NOT_SUPPORTED
                    text: qsTr("Format Storage")
                    onClicked: root.confirm(qsTr("Format the camera's storage? Everything on it is erased."),
                                            function(asked) { asked.formatCard() })
                }
            }
        }
    }

    Dialog {
        id: confirmDialog
        objectName: "cameraConfirmDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Camera")
        property string text: ""
        property var action: null
        Label { id: confirmText; objectName: "cameraConfirmText"; textFormat: Text.PlainText; text: question.named(confirmDialog.text); color: zvtPal.text }
        footer: DialogButtonBox {
            Button { objectName: "cameraConfirmYes"; text: qsTr("Yes"); DialogButtonBox.buttonRole: DialogButtonBox.YesRole }
            Button { objectName: "cameraConfirmNo"; text: qsTr("No"); DialogButtonBox.buttonRole: DialogButtonBox.NoRole }
        }
        onAccepted: {
            var run = action
            action = null
            if (question.take() && run) {
                run()
            }
        }
        onRejected: { action = null; question.clear() }
    }
}

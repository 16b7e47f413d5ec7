import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Vehicle 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The photo and video control of the fly view: the camera, its mode, the shutter or record button with the
// recording time and the camera's status, zoom and focus, the stream and the camera's settings. The station's
// own camera (no MAVLink camera) records the received video and saves a screenshot with each photo.
Rectangle {
    id: root
    objectName: "photoVideoControl"

    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property var cameraManager: vehicle ? vehicle.cameraManager : null
    readonly property var camera: cameraManager ? cameraManager.currentCameraInstance : null
    readonly property var videoManager: Zavolta.videoManager ? Zavolta.videoManager : null
    readonly property var videoSettings: Zavolta.settingsManager ? Zavolta.settingsManager.videoSettings : null
    /// The station's stand-in camera of a vehicle without a MAVLink camera.
    readonly property bool simulated: camera !== null && camera.vendor === "Zavolta" && camera.modelName === "Simulated Camera"
    readonly property bool showRecControl: videoSettings === null || videoSettings.showRecControl.rawValue === true
    /// A camera without modes of its own that both films and photographs: the station chooses which the shutter does.
    readonly property bool choiceWithoutModes: camera !== null && !camera.hasModes && camera.capturesPhotos
                                               && camera.capturesVideo && showRecControl
    property bool videoChosen: false
    readonly property bool videoMode: camera !== null
                                      && (camera.hasModes ? camera.cameraMode === MavlinkCameraControl.CAM_MODE_VIDEO
                                                          : camera.capturesVideo && (!camera.capturesPhotos || (choiceWithoutModes && videoChosen)))
    readonly property bool photoMode: camera !== null && !videoMode
    readonly property bool recording: camera !== null && camera.captureVideoState === MavlinkCameraControl.CaptureVideoStateCapturing
    readonly property bool intervalRunning: camera !== null
                                            && camera.capturePhotosState === MavlinkCameraControl.CapturePhotosStateCapturingMultiplePhotos
    readonly property bool canShoot: camera !== null && (videoMode ? (showRecControl && camera.capturesVideo) : camera.capturesPhotos)

    visible: camera !== null && (camera.capturesPhotos || (camera.capturesVideo && showRecControl))
    implicitWidth: column.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    implicitHeight: column.implicitHeight + ScreenTools.defaultFontPixelWidth * 2
    color: Qt.rgba(zvtPal.window.r, zvtPal.window.g, zvtPal.window.b, 0.85)
    border.color: zvtPal.text
    radius: ScreenTools.defaultFontPixelWidth / 2

    // The panel takes its clicks: none reaches the map under it.
    PanelInputSink {}

    /// The shutter: a photo (or the end of an interval capture) in photo mode, start or stop in video mode.
    function shoot() {
        if (videoMode) {
            camera.toggleVideoRecording()
        } else if (intervalRunning) {
            camera.stopTakePhoto()
        } else if (camera.takePhoto() && simulated && videoManager && videoManager.decoding) {
            videoManager.grabImage()
        }
    }

    onCameraChanged: videoChosen = false

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelHeight / 3

        PlainComboBox {
            objectName: "cameraSelector"
            Layout.fillWidth: true
            visible: root.cameraManager !== null && root.cameraManager.cameraLabels.length > 1
            model: root.cameraManager ? root.cameraManager.cameraLabels : []
            currentIndex: root.cameraManager ? root.cameraManager.currentCamera : -1
            onActivated: function(index) { root.cameraManager.currentCamera = index }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            visible: root.camera !== null && (root.camera.hasModes || root.choiceWithoutModes)
            spacing: 0
            Button {
                objectName: "photoModeButton"
                text: qsTr("Photo")
                checkable: true
                checked: root.photoMode
                enabled: !root.recording
                onClicked: {
                    if (root.camera.hasModes) {
                        root.camera.setCameraModePhoto()
                    } else {
                        root.videoChosen = false
                    }
                    checked = Qt.binding(function() { return root.photoMode })
                }
            }
            Button {
                objectName: "videoModeButton"
                visible: root.showRecControl
                text: qsTr("Video")
                checkable: true
                checked: root.videoMode
                enabled: !root.intervalRunning
                onClicked: {
                    if (root.camera.hasModes) {
                        root.camera.setCameraModeVideo()
                    } else {
                        root.videoChosen = true
                    }
                    checked = Qt.binding(function() { return root.videoMode })
                }
            }
        }

        // The shutter beside the recording time and the camera's state.
        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            // The shutter: white for a photo, red for a recording; a square while recording or in an interval.
            Rectangle {
                id: shutter
                objectName: "shutterButton"
                Layout.alignment: Qt.AlignLeft
                width: ScreenTools.defaultFontPixelHeight * 3
                height: width
                radius: width / 2
                color: "transparent"
                border.color: zvtPal.text
                border.width: 2
                opacity: root.canShoot ? 1 : 0.4
                Rectangle {
                    anchors.centerIn: parent
                    readonly property bool square: root.recording || root.intervalRunning
                    width: square ? parent.width * 0.45 : parent.width * 0.75
                    height: width
                    radius: square ? 3 : width / 2
                    color: root.videoMode ? "#e02020" : "white"
                    border.color: "#606060"
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: root.canShoot
                    onClicked: root.shoot()
                }
            }

            ColumnLayout {
                spacing: 0
                Label {
                    textFormat: Text.PlainText
                    objectName: "recordTime"
                    Layout.alignment: Qt.AlignLeft
                    visible: root.videoMode && root.showRecControl
                    // The station's own recording starts at the stream's next key frame, and its time with it.
                    text: root.camera && root.camera.waitingForKeyFrame === true ? qsTr("Waiting for a key frame")
                                                                                : (root.camera ? root.camera.recordTimeStr : "")
                    color: root.recording ? zvtPal.colorRed : zvtPal.text
                    font.bold: root.recording
                }

                Label {
                    objectName: "cameraStatus"
                    Layout.alignment: Qt.AlignLeft
                    Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 22
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    color: zvtPal.text
                    text: root._statusText()
                }

                Label {
                    textFormat: Text.PlainText
                    objectName: "photoModeLabel"
                    Layout.alignment: Qt.AlignLeft
                    visible: root.photoMode && root.camera.capturesPhotos
                    color: zvtPal.text
                    text: root.camera && root.camera.photoCaptureMode === MavlinkCameraControl.PHOTO_CAPTURE_TIMELAPSE
                          ? qsTr("Interval %1 s").arg(root.camera.photoLapse) : qsTr("Single photo")
                }
            }
        }

        CameraLevelSlider {
            objectName: "zoomSlider"
            visible: root.camera !== null && root.camera.hasZoom
            label: qsTr("Zoom")
            level: root.camera ? root.camera.zoomLevel : 0
            onMoved: function(level) { root.camera.zoomLevel = level }
        }

        CameraLevelSlider {
            objectName: "focusSlider"
            visible: root.camera !== null && root.camera.hasFocus
            label: qsTr("Focus")
            level: root.camera ? root.camera.focusLevel : 0
            onMoved: function(level) { root.camera.focusLevel = level }
        }

        PlainComboBox {
            objectName: "streamSelector"
            Layout.fillWidth: true
            visible: root.camera !== null && root.camera.streamLabels.length > 1
            model: root.camera ? root.camera.streamLabels : []
            currentIndex: root.camera ? root.camera.currentStream : -1
            onActivated: function(index) { root.camera.currentStream = index }
        }

        RowLayout {
            Switch {
                objectName: "trackingSwitch"
                visible: root.camera !== null && root.camera.hasTracking
                text: qsTr("Tracking")
                checked: root.camera !== null && root.camera.trackingEnabled
                onToggled: { root.camera.trackingEnabled = checked; checked = Qt.binding(function() { return root.camera !== null && root.camera.trackingEnabled }) }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "cameraSettingsButton"
                text: qsTr("Settings")
                onClicked: settingsDialog.open()
            }
        }
    }

    function _statusText() {
        if (!camera) {
            return ""
        }
        var parts = []
        if (intervalRunning) {
            parts.push(qsTr("Interval capture"))
        }
        if (camera.storageStatus === MavlinkCameraControl.STORAGE_EMPTY) {
            parts.push(qsTr("No storage"))
        } else if (camera.storageStatus === MavlinkCameraControl.STORAGE_UNFORMATTED) {
            parts.push(qsTr("Storage not formatted"))
        } else if (camera.storageStatus === MavlinkCameraControl.STORAGE_READY && camera.storageFreeStr !== "") {
            parts.push(qsTr("Free %1").arg(camera.storageFreeStr))
        }
        if (camera.batteryRemainingStr !== "") {
            parts.push(qsTr("Battery %1").arg(camera.batteryRemainingStr))
        }
        return parts.join("\n")
    }

    PhotoVideoSettingsDialog {
        id: settingsDialog
        camera: root.camera
        simulated: root.simulated
    }
}

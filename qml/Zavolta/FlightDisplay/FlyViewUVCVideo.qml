import QtQuick
import QtMultimedia

import Zavolta 1.0

// The USB camera the video source names (the default camera when none has that description), live while it is
// the source.
Item {
    id: root

    readonly property var videoManager: Zavolta.videoManager ? Zavolta.videoManager : null

    function _device() {
        var inputs = mediaDevices.videoInputs
        for (var i = 0; i < inputs.length; i++) {
            if (inputs[i].description === root.videoManager.uvcVideoSourceID) {
                return inputs[i]
            }
        }
        return mediaDevices.defaultVideoInput
    }
    // The height follows the camera's picture: the parent's height times its width over height.
    function _adjustHeight() {
        if (!camera.active) {
            return
        }
        var resolution = camera.cameraFormat.resolution
        if (resolution.width > 0 && resolution.height > 0 && root.parent) {
            root.height = root.parent.height * (resolution.width / resolution.height)
        }
    }

    MediaDevices { id: mediaDevices }

    CaptureSession {
        camera: Camera {
            id: camera
            cameraDevice: root._device()
            active: root.videoManager !== null && root.videoManager.isUvc
            onActiveChanged: root._adjustHeight()
            onCameraDeviceChanged: root._adjustHeight()
        }
        videoOutput: uvcVideo
    }

    VideoOutput {
        id: uvcVideo
        objectName: "uvcVideo"
        anchors.fill: parent
    }
}

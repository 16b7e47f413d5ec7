import QtQuick
import org.freedesktop.gstreamer.Qt6GLVideoItem

import Zavolta 1.0

// The fly view's live video: the main stream, the thermal stream over its centre and the USB camera when that
// is the source. A screenshot request saves a picture of the main stream's item.
Rectangle {
    id: root
    color: "black"

    readonly property var videoManager: Zavolta.videoManager ? Zavolta.videoManager : null

    GstGLQt6VideoItem {
        id: videoContent
        objectName: "videoContent"
        anchors.fill: parent
        visible: root.videoManager !== null && !root.videoManager.isUvc
    }

    GstGLQt6VideoItem {
        objectName: "thermalVideo"
        anchors.centerIn: parent
        width: parent.width / 2
        height: width / Math.max(root.videoManager ? root.videoManager.thermalAspectRatio : 1, 0.1)
        visible: root.videoManager !== null && root.videoManager.hasThermal
        opacity: 0.85
    }

    Loader {
        objectName: "uvcVideoLoader"
        anchors.fill: parent
        active: root.videoManager !== null && root.videoManager.uvcEnabled
        visible: active && root.videoManager.isUvc
        source: "FlyViewUVCVideo.qml"
    }

    FlyViewGimbalOnScreenControl {
        anchors.fill: parent
    }

    Connections {
        target: root.videoManager
        function onImageFileChanged(filename) {
            videoContent.grabToImage(function(result) {
                if (!result.saveToFile(filename)) {
                    console.error("Error capturing video frame")
                }
            })
        }
    }
}

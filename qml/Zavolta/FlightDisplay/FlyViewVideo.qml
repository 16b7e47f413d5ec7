import QtQuick
import org.freedesktop.gstreamer.Qt6GLVideoItem

import Zavolta 1.0

// The fly view's live video: the main stream, the thermal stream over its centre and the USB camera when that
// is the source, fitted as the video settings say, with their grid lines. A screenshot request saves a picture
// of the main stream's item. Clicks go to the camera's tracking while it is on, else to the gimbal.
Rectangle {
    id: root
    color: "black"
    clip: true

    readonly property var videoManager: Zavolta.videoManager ? Zavolta.videoManager : null
    readonly property var videoSettings: Zavolta.settingsManager ? Zavolta.settingsManager.videoSettings : null
    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property var camera: vehicle && vehicle.cameraManager ? vehicle.cameraManager.currentCameraInstance : null
    /// "Fit Width" 0, "Fit Height" 1, "Fill" 2, "No Crop" 3.
    readonly property int fit: videoSettings ? videoSettings.videoFit.rawValue : 1
    readonly property real aspect: Math.max(videoManager ? videoManager.aspectRatio : 1.777777, 0.1)
    readonly property real fitWidthHeight: width / aspect
    readonly property real fitHeightWidth: height * aspect

    GstGLQt6VideoItem {
        id: videoContent
        objectName: "videoContent"
        anchors.centerIn: parent
        // Fill stretches the picture over the area; the others keep its shape and crop what falls outside.
        forceAspectRatio: root.fit !== 2
        width: root.fit === 2 ? parent.width
               : (root.fit === 0 || (root.fit === 3 && root.fitHeightWidth > parent.width)) ? parent.width : root.fitHeightWidth
        height: root.fit === 2 ? parent.height
                : (root.fit === 0 || (root.fit === 3 && root.fitHeightWidth > parent.width)) ? root.fitWidthHeight : parent.height
        visible: root.videoManager !== null && !root.videoManager.isUvc
    }

    // Grid lines in thirds over the picture.
    Item {
        objectName: "videoGridLines"
        anchors.fill: videoContent
        visible: root.videoSettings !== null && root.videoSettings.gridLines.rawValue === true
        Repeater {
            model: 2
            Rectangle { x: (index + 1) * parent.width / 3; width: 1; height: parent.height; color: "white"; opacity: 0.6 }
        }
        Repeater {
            model: 2
            Rectangle { y: (index + 1) * parent.height / 3; height: 1; width: parent.width; color: "white"; opacity: 0.6 }
        }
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
        cameraTracking: tracking.active
    }

    // Where the decoded picture shows in the video item: the item keeps the picture's own shape inside it (but
    // in Fill), so a picture of another shape than the item's leaves bars the tracking must not count.
    Item {
        id: picture
        objectName: "videoPicture"
        anchors.centerIn: videoContent
        readonly property size decoded: root.videoManager ? root.videoManager.videoSize : Qt.size(0, 0)
        readonly property real itemAspect: videoContent.width / Math.max(videoContent.height, 1)
        readonly property real pictureAspect: decoded.width > 0 && decoded.height > 0 ? decoded.width / decoded.height : itemAspect
        readonly property bool wider: pictureAspect > itemAspect
        width: root.fit === 2 || wider ? videoContent.width : videoContent.height * pictureAspect
        height: root.fit === 2 || !wider ? videoContent.height : videoContent.width / pictureAspect
    }

    FlyViewCameraTracking {
        id: tracking
        anchors.fill: picture
        camera: root.camera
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

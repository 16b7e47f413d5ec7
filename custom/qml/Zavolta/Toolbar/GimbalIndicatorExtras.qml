import QtQuick

// The edition's groups in the gimbal indicator's panel: the camera source.
Loader {
    objectName: "gimbalIndicatorExtras"
    source: "qrc:/Plugins/CameraSourceExtension/qml/CameraSourceSettings.qml"
}

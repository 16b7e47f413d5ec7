import QtQuick

import Zavolta 1.0
import Zavolta.Viewer3D 1.0

// The 3D view over the fly view's map: created on the first open() while the 3D viewer is enabled, hidden by
// close(), torn down when the viewer is switched off.
Item {
    id: viewer3DBody

    property bool isOpen: false

    readonly property var _viewer3DSettings: Zavolta.settingsManager ? Zavolta.settingsManager.viewer3DSettings : null
    readonly property bool _viewer3DEnabled: _viewer3DSettings ? _viewer3DSettings.enabled.rawValue : false
    readonly property var viewer3DManager: viewer3DManagerLoader.item
    readonly property var viewer3DModel: viewer3DModelLoader.item

    visible: isOpen
    enabled: isOpen

    function open() {
        if (_viewer3DEnabled) {
            viewer3DManagerLoader.active = true
            isOpen = true
        }
    }

    function close() {
        isOpen = false
    }

    on_Viewer3DEnabledChanged: {
        if (!_viewer3DEnabled) {
            close()
            viewer3DManagerLoader.active = false
        }
    }

    Loader {
        id: viewer3DManagerLoader
        active: false
        sourceComponent: Component {
            Viewer3DManager { }
        }
        onLoaded: {
            if (viewer3DModelLoader.active) {
                viewer3DModelLoader.item.viewer3DManager = item
            } else {
                viewer3DModelLoader.active = true
            }
        }
    }

    Loader {
        id: viewer3DModelLoader
        objectName: "viewer3DModelLoader"
        active: false
        anchors.fill: parent
        source: "Models3D/Viewer3DModel.qml"
        onLoaded: {
            item.viewer3DManager = viewer3DManagerLoader.item
            item.isViewer3DOpen = Qt.binding(function() { return viewer3DBody.isOpen })
        }
    }
}

import QtQuick
import QtQuick.Window

import Viewer3D 1.0

// The 3D view filling a window, as the fly view holds it; a window of its own, so that it goes the way the
// station's main window goes (its drawing ends before its items are deleted).
Window {
    width: 1280
    height: 800

    Viewer3D {
        objectName: "viewer3D"
        anchors.fill: parent
    }
}

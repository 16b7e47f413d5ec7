import QtQuick

import Viewer3D 1.0

// The 3D view filling a window, as the fly view holds it.
Item {
    Viewer3D {
        objectName: "viewer3D"
        anchors.fill: parent
    }
}

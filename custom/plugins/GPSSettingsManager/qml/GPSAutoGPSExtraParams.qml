import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0

// The antenna position of a serial-port receiver kind (gpsItem): none (the module's own position) or three lengths.
ColumnLayout {
    id: root

    property var gpsItem: null
    readonly property bool atOrigin: gpsItem ? Math.abs(gpsItem.pos.x) <= 1e-4 && Math.abs(gpsItem.pos.y) <= 1e-4
                                              && Math.abs(gpsItem.pos.z) <= 1e-4 : true

    /// Hands the page's position to the kind.
    function update() {
        if (gpsItem) {
            gpsItem.pos = modulePosition.checked ? Qt.vector3d(0, 0, 0) : fields.vectorValue()
        }
    }

    ZvtPalette { id: zvtPal }

    Switch {
        id: modulePosition
        objectName: "modulePosition"
        text: qsTr("Module position")
        checked: root.atOrigin
    }
    MrvGPSVectorFields {
        id: fields
        visible: !modulePosition.checked
        vector: root.gpsItem ? root.gpsItem.pos : Qt.vector3d(0, 0, 0)
        units: root.gpsItem ? root.gpsItem.units : "cm"
    }
    Label {
        visible: !modulePosition.checked
        text: qsTr("Note: Negative numbers indicate back, left, and top")
        color: zvtPal.text
    }

    Component.onCompleted: {
        if (gpsItem) {
            gpsItem.readParamToVar()
        }
    }
}

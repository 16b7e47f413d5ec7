import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0

// An RTK receiver kind (gpsItem): the yaw source, the first antenna's position and the second antenna's offset.
ColumnLayout {
    id: root

    property var gpsItem: null

    /// Hands the page's values to the kind; rewrite keeps the CAN node override the vehicle holds.
    function update(rewrite) {
        if (!gpsItem || !gpsItem.isCAN) {
            return
        }
        gpsItem.pos = antenna1.vectorValue()
        gpsItem.mbOff = antenna2.vectorValue()
        gpsItem.ek3GPSOnly = gpsOnly.checked
        if (rewrite) {
            gpsItem.updateNodeID()
        }
    }
    function pack() {
        return { "pos": antenna1.values(), "off": antenna2.values(), "ek3": gpsOnly.checked }
    }
    function unpack(object) {
        if (!object) {
            return
        }
        if (object.pos && object.pos.length === 3) {
            antenna1.setValues(object.pos)
        }
        if (object.off && object.off.length === 3) {
            antenna2.setValues(object.off)
        }
        if (object.ek3 === true) {
            gpsOnly.checked = true
        } else {
            compassFallback.checked = true
        }
    }

    ZvtPalette { id: zvtPal }

    RowLayout {
        Label { text: qsTr("Yaw Source:"); color: zvtPal.text }
        RadioButton {
            id: gpsOnly
            objectName: "gpsOnly"
            text: qsTr("GPS")
            checked: root.gpsItem ? root.gpsItem.ek3GPSOnly : false
        }
        RadioButton {
            id: compassFallback
            objectName: "compassFallback"
            text: qsTr("GPS With Compass Fallback")
            checked: root.gpsItem ? !root.gpsItem.ek3GPSOnly : true
        }
    }
    RowLayout {
        ColumnLayout {
            Label { text: qsTr("ANT1 Position:   rel. to CG"); color: zvtPal.text }
            MrvGPSVectorFields {
                id: antenna1
                vector: root.gpsItem ? root.gpsItem.pos : Qt.vector3d(0, 0, 0)
                units: root.gpsItem ? root.gpsItem.units : "cm"
            }
        }
        ColumnLayout {
            Label { text: qsTr("rel. to ANT2:"); color: zvtPal.text }
            MrvGPSVectorFields {
                id: antenna2
                labels: [qsTr("ANT2 Front(X)"), qsTr("ANT2 Right(Y)"), qsTr("ANT2 Down(Z)")]
                vector: root.gpsItem ? root.gpsItem.mbOff : Qt.vector3d(0, 0, 0)
                units: root.gpsItem ? root.gpsItem.units : "cm"
            }
        }
    }
    Label {
        text: qsTr("Note: Negative numbers indicate back, left and top")
        color: zvtPal.text
    }

    Component.onCompleted: {
        if (gpsItem) {
            gpsItem.readParamToVar()
        }
    }
}

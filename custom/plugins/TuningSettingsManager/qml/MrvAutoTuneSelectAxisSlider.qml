import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// "Axes to AutoTune": a check box for each of roll, pitch and yaw, on bits 0, 1 and 2 of AUTOTUNE_AXES (or the
// QuadPlane's Q_AUTOTUNE_AXES).
RowLayout {
    id: root
    objectName: "autoTuneAxes"

    property var fact: null
    readonly property int bits: fact ? Number(fact.rawValue) : 0

    enabled: fact !== null
    spacing: ScreenTools.defaultFontPixelWidth

    ZvtPalette { id: zvtPal }

    Label { text: qsTr("Axes to AutoTune"); color: zvtPal.text }
    Repeater {
        model: [qsTr("Roll"), qsTr("Pitch"), qsTr("Yaw")]
        CheckBox {
            objectName: "autoTuneAxis_" + index
            text: modelData
            checked: (root.bits & (1 << index)) !== 0
            onClicked: {
                if (root.fact) {
                    root.fact.rawValue = checked ? (root.bits | (1 << index)) : (root.bits & ~(1 << index))
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The arming checks as check boxes: box i reflects and toggles the bit of the i-th bitmask value of the
// parameter's metadata. With allEntry the first box ("All") stands for every check: while it is set the other
// boxes are cleared and disabled.
Flow {
    id: root
    objectName: "armingCheckBitmask"

    property var fact: null
    property var labels: []
    property bool allEntry: false

    readonly property var bitValues: fact ? fact.bitmaskValues : []
    readonly property int value: fact ? Math.round(Number(fact.rawValue)) : 0
    readonly property bool allSet: allEntry && bitValues.length > 0 && (value & Number(bitValues[0])) !== 0

    function toggle(index, checked) {
        if (!fact || index >= bitValues.length) {
            return
        }
        var bit = Number(bitValues[index])
        if (allEntry && index === 0) {
            // "All" alone, or no check at all.
            fact.rawValue = checked ? bit : 0
            return
        }
        fact.rawValue = checked ? (value | bit) : (value & ~bit)
    }

    spacing: ScreenTools.defaultFontPixelWidth

    ZvtPalette { id: zvtPal }

    Repeater {
        model: root.labels
        RowLayout {
            spacing: 0
            CheckBox {
                id: box
                objectName: "armingCheck_" + modelData
                text: modelData
                enabled: index < root.bitValues.length && !(root.allSet && index > 0)
                checked: index < root.bitValues.length && (root.value & Number(root.bitValues[index])) !== 0
                         && !(root.allSet && index > 0)
                onClicked: {
                    root.toggle(index, checked)
                    checked = Qt.binding(function () {
                        return index < root.bitValues.length && (root.value & Number(root.bitValues[index])) !== 0
                                && !(root.allSet && index > 0)
                    })
                }
            }
            Label {
                objectName: "armingCheckSystemHelp"
                visible: modelData === "System"
                text: "?"
                color: zvtPal.colorOrange
                font.bold: true
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: systemTip.show(qsTr("Storage,Main loop rate,Terrain,LUA Script,ADSB,Internal errors,GPIO,RPM,Relay,Parachute,Button."), 3000)
                }
                ToolTip { id: systemTip; objectName: "armingCheckSystemTip" }
            }
        }
    }
}

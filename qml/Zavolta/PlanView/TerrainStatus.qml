import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controls 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The side view of the mission under the plan: the flight altitude along the path against the terrain below,
// legs without terrain heights in yellow and legs that hit the terrain in red, with the altitude range beside.
// tools is placed in the heading (the edition's altitude corrector).
Rectangle {
    id: root
    objectName: "terrainStatus"

    property var missionController: null
    property Component tools: null

    readonly property bool collides: _collides()

    function _collides() {
        var items = missionController ? missionController.visualItems : null
        for (var i = 0; items && i < items.count; i++) {
            if (items.get(i).terrainCollision) return true
        }
        return false
    }

    radius: 4
    color: zvtPal.window
    opacity: 0.95
    implicitHeight: ScreenTools.defaultFontPixelHeight * 7

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth / 2
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Terrain"); font.bold: true; color: zvtPal.text }
            Label {
                objectName: "terrainCollisionText"
                visible: root.collides
                text: qsTr("The path hits the terrain")
                color: zvtPal.colorRed
            }
            Item { Layout.fillWidth: true }
            Loader { sourceComponent: root.tools }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                Layout.fillHeight: true
                Label {
                    textFormat: Text.PlainText
                    objectName: "terrainMaxAlt"
                    text: isFinite(profile.maxAMSLAlt) ? Math.round(profile.maxAMSLAlt) + " m" : ""
                    color: zvtPal.text
                }
                Item { Layout.fillHeight: true }
                Label {
                    textFormat: Text.PlainText
                    objectName: "terrainMinAlt"
                    text: isFinite(profile.minAMSLAlt) ? Math.round(profile.minAMSLAlt) + " m" : ""
                    color: zvtPal.text
                }
            }
            Item {
                id: plot
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                TerrainProfile {
                    id: profile
                    objectName: "terrainProfile"
                    height: plot.height
                    visibleWidth: plot.width
                    missionController: root.missionController
                }
            }
        }
    }
}

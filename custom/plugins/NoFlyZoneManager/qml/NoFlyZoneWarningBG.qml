import QtQuick
import QtQuick.Controls

import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The no-fly-zone warning banners over a view's map: an edge glow in the colour of the most urgent visible
// banner, and one popup per banner at the bottom.
Item {
    id: root
    objectName: "noFlyZoneWarningLayer"

    /// Set on the plan view's layer.
    property bool isPlanView: false
    /// The height of a tool bar across the top of the view, when it has one.
    property real toolBarHeight: 0

    readonly property var manager: typeof NoFlyZone !== "undefined" ? NoFlyZone : null
    readonly property var banners: manager ? [manager.warmingMsg1, manager.warmingMsg2, manager.warmingMsg3, manager.warmingMsg4] : []
    readonly property var glowColors: ["#55D92121", "#55D94F21", "#55FFD400"]
    readonly property var popupColors: ["#D92121", "#D94F21", "#FFD400", "#FFFFFF"]
    readonly property var textColors: ["#FFFFFF", "#FFFFFF", "#000000", "#000000"]
    /// The first visible banner of levels 1 to 3, which colours the glow; -1 for none.
    readonly property int glowIndex: {
        for (var i = 0; i < 3 && i < banners.length; i++) {
            if (banners[i] && banners[i].visible) {
                return i
            }
        }
        return -1
    }
    readonly property bool anyFlashing: {
        for (var i = 0; i < banners.length; i++) {
            if (banners[i] && banners[i].flashing) {
                return true
            }
        }
        return false
    }

    anchors.fill: parent
    anchors.topMargin: toolBarHeight
    anchors.leftMargin: ScreenTools.defaultFontPixelWidth * 7.5
    z: 900

    Item {
        id: glow
        objectName: "noFlyZoneGlow"
        anchors.fill: parent
        visible: root.glowIndex >= 0
        readonly property color glowColor: root.glowIndex >= 0 ? root.glowColors[root.glowIndex] : "transparent"
        readonly property real depth: root.glowIndex >= 0 ? root.banners[root.glowIndex].backgroundSize : 0
        opacity: 1

        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 1
            border.color: glow.glowColor
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: parent.height * glow.depth
            gradient: Gradient {
                GradientStop { position: 0; color: glow.glowColor }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.height * glow.depth
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: glow.glowColor }
            }
        }
        Rectangle {
            anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
            width: parent.width * glow.depth
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: glow.glowColor }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
            width: parent.width * glow.depth
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: glow.glowColor }
            }
        }

        SequentialAnimation on opacity {
            running: root.anyFlashing
            loops: Animation.Infinite
            NumberAnimation { from: 0.1; to: 0.9; duration: 1000; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 0.9; to: 0.1; duration: 1000; easing.type: Easing.InOutQuad }
            onRunningChanged: if (!running) glow.opacity = 1
        }
    }

    Column {
        id: popups
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ScreenTools.defaultFontPixelHeight * (root.manager && root.manager.terrainStatusVisible ? 8 : 1)
        spacing: ScreenTools.defaultFontPixelHeight * 0.75

        Repeater {
            model: root.banners.length
            delegate: Rectangle {
                id: popup
                required property int index
                readonly property var banner: root.banners[index]
                readonly property var lines: banner ? banner.msg.split("\n").filter(function(line) { return line !== "" }) : []
                objectName: "noFlyZonePopup" + (index + 1)
                visible: banner !== null && banner.visible && banner.msgVisible && lines.length > 0
                radius: 27
                color: root.popupColors[index]
                width: textColumn.implicitWidth + ScreenTools.defaultFontPixelHeight * 2
                height: textColumn.implicitHeight + ScreenTools.defaultFontPixelHeight * 2

                Column {
                    id: textColumn
                    anchors.centerIn: parent
                    Repeater {
                        model: popup.lines
                        delegate: Text {
                            textFormat: Text.PlainText
                            required property string modelData
                            text: modelData
                            color: root.textColors[popup.index]
                            font.bold: true
                            font.pointSize: ScreenTools.defaultFontPointSize * 1.5
                            horizontalAlignment: popup.lines.length > 1 ? Text.AlignLeft : Text.AlignHCenter
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    enabled: popup.index >= 2
                    onClicked: {
                        if (popup.index === 2) {
                            popup.banner.hideMoment = true
                        } else if (popup.index === 3) {
                            popup.banner.visible = false
                            if (popup.banner.updateMap) {
                                root.manager.updateMapCenterAndZoomLevel()
                                popup.banner.updateMap = false
                            }
                        }
                    }
                }
            }
        }
    }
}

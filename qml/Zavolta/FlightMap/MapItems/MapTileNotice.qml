import QtQuick
import QtQuick.Controls

import Zavolta.ScreenTools 1.0

import "../../FlightDisplay"

// Over a map that can get none of its tiles: why, as the tile source said it.
Rectangle {
    id: root
    objectName: "mapTileNotice"

    /// The map whose tiles are meant.
    property var map: null
    /// The widest the notice may be; its text wraps within.
    property real maximumWidth: ScreenTools.defaultFontPixelWidth * 62

    visible: map !== null && map.tileProblem !== ""
    width: noticeText.width + ScreenTools.defaultFontPixelWidth * 2
    height: noticeText.implicitHeight + ScreenTools.defaultFontPixelHeight
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: Qt.rgba(0, 0, 0, 0.7)

    // The notice takes its clicks: none reaches the map under it.
    PanelInputSink {}

    Label {
        id: noticeText
        objectName: "mapTileNoticeText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.maximumWidth - ScreenTools.defaultFontPixelWidth * 2)
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        color: "white"
        text: qsTr("The map cannot get its tiles: %1").arg(root.map ? root.map.tileProblem : "")
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/Toolbar"
import "qrc:/qml/Zavolta/Controls"

// The edition's GPS indicator: the fix of the vehicle's first receiver, of both behind the badges "1" and "2" when it
// reports a second one, and a vertical "RTK" mark while the RTK base station or a network RTK mount is active (red
// while the base station has no valid position). A click opens the GPS panel.
ToolbarIndicator {
    id: root
    objectName: "gpsIndicator"

    /// The vehicle shown, or null.
    property var vehicle: null
    readonly property var gps: vehicle ? vehicle.gps : null
    readonly property var gps2: vehicle && vehicle.gps2 && vehicle.gps2.telemetryAvailable ? vehicle.gps2 : null
    readonly property var rtk: Zavolta.gpsRtk
    readonly property bool rtkConnected: rtk !== null && rtk.connected.rawValue === true
    readonly property var networkRtk: typeof NetworkRTKPlugin !== "undefined" ? NetworkRTKPlugin : null
    readonly property bool ntripConnected: networkRtk !== null && networkRtk.ntrip !== null && networkRtk.ntrip.connected
    readonly property var fixNames: [qsTr("No GPS"), qsTr("No Fix"), qsTr("2D GPS"), qsTr("3D GPS"), qsTr("3D DGPS"),
                                     qsTr("3D RTK FLOAT"), qsTr("3D RTK FIXED"), qsTr("Static FIXED"), qsTr("3D PPP")]

    function fixName(group) {
        var lock = group ? group.lock.rawValue : 0
        return lock >= 0 && lock < fixNames.length ? fixNames[lock] : String(lock)
    }

    visible: vehicle !== null
    text: ""
    implicitWidth: content.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    panel: Component { GPSIndicatorPage { gps: root.gps; onCloseRequested: root.closePanel() } }

    ZvtPalette { id: zvtPal }

    RowLayout {
        id: content
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelWidth / 2

        Repeater {
            model: root.gps2 ? [root.gps, root.gps2] : [root.gps]
            delegate: RowLayout {
                required property var modelData
                required property int index
                spacing: ScreenTools.defaultFontPixelWidth / 2

                Rectangle {
                    objectName: "gpsBadge" + (index + 1)
                    visible: root.gps2 !== null
                    width: ScreenTools.defaultFontPixelHeight
                    height: width
                    radius: width / 2
                    color: zvtPal.text
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: String(index + 1)
                        color: zvtPal.window
                        font.pointSize: ScreenTools.smallFontPointSize
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "gpsFix" + (index + 1)
                    text: root.fixName(modelData)
                    color: modelData && modelData.lock.rawValue >= 3 ? zvtPal.text : zvtPal.colorOrange
                    font.bold: true
                    font.pointSize: ScreenTools.defaultFontPointSize
                }
            }
        }

        Item {
            visible: root.rtkConnected || root.ntripConnected
            implicitWidth: rtkMark.implicitHeight
            implicitHeight: rtkMark.implicitWidth
            Label {
                id: rtkMark
                objectName: "gpsRtkMark"
                anchors.centerIn: parent
                rotation: -90
                text: "RTK"
                color: root.rtk !== null && root.rtk.valid.rawValue === true ? zvtPal.colorGreen : zvtPal.colorRed
                font.pointSize: ScreenTools.smallFontPointSize
                font.bold: true
            }
        }
    }
}

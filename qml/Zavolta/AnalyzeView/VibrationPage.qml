import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The active vehicle's vibration: a bar for each axis' vibration level against the warning levels, and the
// clipping count of each accelerometer. Without a vehicle the page says vibration is not available.
Item {
    id: root
    objectName: "vibrationPage"

    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property var vibration: vehicle ? vehicle.vibration : null
    /// The usual levels, in m/s/s: above the first vibration is high, above the second too high to fly.
    readonly property real warningLevel: 30
    readonly property real badLevel: 60
    /// Where the bars end.
    readonly property real barMaximum: 90
    readonly property bool hasData: vibration !== null
                                    && [vibration.xAxis, vibration.yAxis, vibration.zAxis].some(function(fact) {
                                        return !isNaN(fact.rawValue)
                                    })

    /// The colour of a level: green below the warning level, orange up to the bad level, red above it.
    function levelColor(level) {
        return level < warningLevel ? zvtPal.colorGreen : (level < badLevel ? zvtPal.colorOrange : zvtPal.colorRed)
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Label {
        objectName: "vibrationNotAvailable"
        visible: root.vibration === null
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: qsTr("Vibration is not available: no vehicle is connected.")
        color: zvtPal.text
    }

    ColumnLayout {
        visible: root.vibration !== null
        anchors.left: parent.left
        anchors.top: parent.top
        spacing: ScreenTools.defaultFontPixelHeight

        Label {
            objectName: "vibrationWaiting"
            visible: !root.hasData
            textFormat: Text.PlainText
            text: qsTr("Waiting for vibration levels from the vehicle.")
            color: zvtPal.warningText
        }

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth * 4

            ColumnLayout {
                Label {
                    text: qsTr("Vibration levels (m/s/s)")
                    font.bold: true
                    color: zvtPal.text
                }
                RowLayout {
                    spacing: ScreenTools.defaultFontPixelWidth * 3

                    // The scale: the warning levels and the bars' end, at their heights.
                    Item {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 4
                        Layout.preferredHeight: bars.height
                        Repeater {
                            model: [0, root.warningLevel, root.badLevel, root.barMaximum]
                            Label {
                                required property real modelData
                                anchors.right: parent.right
                                y: ScreenTools.defaultFontPixelHeight * 1.5 + bars.barHeight * (1 - modelData / root.barMaximum) - height / 2
                                textFormat: Text.PlainText
                                text: modelData
                                color: zvtPal.text
                                font.pointSize: ScreenTools.smallFontPointSize
                            }
                        }
                    }

                    Row {
                        id: bars
                        readonly property real barHeight: ScreenTools.defaultFontPixelHeight * 12
                        spacing: ScreenTools.defaultFontPixelWidth * 3

                        Repeater {
                            model: [{ name: "x", title: qsTr("X"), fact: root.vibration ? root.vibration.xAxis : null },
                                    { name: "y", title: qsTr("Y"), fact: root.vibration ? root.vibration.yAxis : null },
                                    { name: "z", title: qsTr("Z"), fact: root.vibration ? root.vibration.zAxis : null }]
                            delegate: Column {
                                id: barColumn
                                required property var modelData
                                readonly property real level: modelData.fact ? Number(modelData.fact.rawValue) : NaN
                                spacing: ScreenTools.defaultFontPixelHeight / 4

                                Label {
                                    objectName: "vibrationLevel_" + barColumn.modelData.name
                                    width: track.width
                                    height: ScreenTools.defaultFontPixelHeight * 1.25
                                    horizontalAlignment: Text.AlignHCenter
                                    textFormat: Text.PlainText
                                    text: isNaN(barColumn.level) ? "--" : barColumn.level.toFixed(1)
                                    color: zvtPal.text
                                }
                                Rectangle {
                                    id: track
                                    objectName: "vibrationBar_" + barColumn.modelData.name
                                    width: ScreenTools.defaultFontPixelWidth * 5
                                    height: bars.barHeight
                                    color: zvtPal.windowShade
                                    border.color: zvtPal.text
                                    /// The share of the bar filled, from 0 to 1.
                                    readonly property real fill: isNaN(barColumn.level) ? 0
                                                                 : Math.max(0, Math.min(1, barColumn.level / root.barMaximum))

                                    Rectangle {
                                        objectName: "vibrationFill_" + barColumn.modelData.name
                                        anchors.bottom: parent.bottom
                                        anchors.left: parent.left
                                        anchors.right: parent.right
                                        anchors.margins: 1
                                        height: Math.max(0, (parent.height - 2) * track.fill)
                                        color: root.levelColor(barColumn.level)
                                    }
                                    // The warning levels across the bar.
                                    Repeater {
                                        model: [root.warningLevel, root.badLevel]
                                        Rectangle {
                                            required property real modelData
                                            x: -ScreenTools.defaultFontPixelWidth / 2
                                            width: track.width + ScreenTools.defaultFontPixelWidth
                                            height: 2
                                            y: track.height * (1 - modelData / root.barMaximum) - 1
                                            color: modelData === root.badLevel ? zvtPal.colorRed : zvtPal.colorOrange
                                        }
                                    }
                                }
                                Label {
                                    width: track.width
                                    horizontalAlignment: Text.AlignHCenter
                                    textFormat: Text.PlainText
                                    text: barColumn.modelData.title
                                    color: zvtPal.text
                                    font.bold: true
                                }
                            }
                        }
                    }
                }
                Label {
                    Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 40
                    wrapMode: Text.WordWrap
                    text: qsTr("Below %1 m/s/s is good; from %1 to %2 is high; above %2 is too high to fly.")
                              .arg(root.warningLevel).arg(root.badLevel)
                    color: zvtPal.text
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Label {
                    text: qsTr("Accelerometer clipping")
                    font.bold: true
                    color: zvtPal.text
                }
                GridLayout {
                    columns: 2
                    columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                    Repeater {
                        model: root.vibration ? [root.vibration.clipCount1, root.vibration.clipCount2, root.vibration.clipCount3] : []
                        delegate: Label {
                            required property int index
                            Layout.row: index
                            Layout.column: 0
                            textFormat: Text.PlainText
                            text: qsTr("Accelerometer %1").arg(index + 1)
                            color: zvtPal.text
                        }
                    }
                    Repeater {
                        model: root.vibration ? [root.vibration.clipCount1, root.vibration.clipCount2, root.vibration.clipCount3] : []
                        delegate: Label {
                            required property int index
                            required property var modelData
                            objectName: "vibrationClip" + (index + 1)
                            Layout.row: index
                            Layout.column: 1
                            textFormat: Text.PlainText
                            text: root.hasData ? String(modelData.rawValue) : "--"
                            color: zvtPal.text
                        }
                    }
                }
            }
        }
    }
}

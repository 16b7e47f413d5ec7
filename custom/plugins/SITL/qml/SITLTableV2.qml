import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The list of simulators: one card each, in rows, with disconnect, delete, vehicle settings and connect.
Item {
    id: root
    objectName: "sitlTable"

    readonly property var simulator: SITLPlugin.simulator
    readonly property var connections: simulator ? simulator.connections : null
    readonly property real spacing: ScreenTools.defaultFontPixelWidth
    readonly property int _perRow: Math.floor(width / (ScreenTools.defaultFontPixelWidth * 26 + spacing))
    readonly property real cardWidth: _perRow < 1 ? width : (width - spacing * (_perRow - 1)) / _perRow

    implicitHeight: connections && connections.count > 0 ? flow.implicitHeight : emptyImage.height

    ZvtPalette { id: zvtPalette; colorGroupEnabled: true }

    Image {
        id: emptyImage
        objectName: "sitlEmpty"
        visible: !root.connections || root.connections.count === 0
        anchors.horizontalCenter: parent.horizontalCenter
        source: "qrc:/Plugins/CommLink/img/image_list_empty_link.svg"
        width: ScreenTools.defaultFontPixelWidth * 20
        height: ScreenTools.defaultFontPixelHeight * 10
        fillMode: Image.PreserveAspectFit

        Label {
            anchors.centerIn: parent
            visible: emptyImage.status === Image.Error
            text: qsTr("No simulators")
        }
    }

    Flow {
        id: flow
        width: parent.width
        spacing: root.spacing
        visible: !emptyImage.visible

        Repeater {
            model: root.connections

            Rectangle {
                id: card
                objectName: "sitlCard" + index
                readonly property var connection: object
                readonly property bool stopped: connection.state === SITLConnection.ErrorState
                                                || connection.state === SITLConnection.DisconnectedState
                readonly property bool downloading: root.simulator.downloading
                readonly property string idText: connection.count > 1
                                                 ? connection.startID + "-" + (connection.startID + connection.count - 1)
                                                 : "" + connection.startID
                width: root.cardWidth
                height: cardColumn.implicitHeight + ScreenTools.defaultFontPixelHeight
                radius: 6
                color: zvtPalette.windowShade
                border.color: zvtPalette.groupBorder

                ColumnLayout {
                    id: cardColumn
                    anchors.fill: parent
                    anchors.margins: ScreenTools.defaultFontPixelHeight / 2

                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            textFormat: Text.PlainText
                            objectName: "sitlCardTime"
                            text: Qt.formatDateTime(card.connection.createdAt, "yyyy-MM-dd hh:mm:ss")
                            Layout.fillWidth: true
                        }
                        Label { textFormat: Text.PlainText; objectName: "sitlCardIds"; text: card.idText }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            textFormat: Text.PlainText
                            objectName: "sitlCardStructure"
                            text: root.simulator.structureToDisplay(card.connection.structureType)
                            Layout.fillWidth: true
                        }
                        ToolButton {
                            objectName: "sitlDisconnect"
                            text: qsTr("Disconnect")
                            visible: !card.stopped
                            enabled: !card.downloading && card.connection.state === SITLConnection.ConnectedState
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: qsTr("Disconnect")
                            onClicked: card.connection.disconnectFrom()
                        }
                        ToolButton {
                            objectName: "sitlDelete"
                            text: qsTr("Delete")
                            visible: card.stopped
                            enabled: !card.downloading
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: qsTr("Delete")
                            onClicked: root.simulator.removeConnection(card.connection)
                        }
                        ToolButton {
                            objectName: "sitlVehicleSettings"
                            text: qsTr("Vehicle Settings")
                            visible: !card.stopped
                            enabled: card.connection.count === 1
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: qsTr("Vehicle Settings")
                            onClicked: {
                                var manager = Zavolta.multiVehicleManager
                                if (card.connection.count === 1 && manager
                                        && (!manager.activeVehicle || "" + manager.activeVehicle.id !== card.idText)) {
                                    var vehicle = manager.getVehicleById(card.connection.startID)
                                    if (vehicle) {
                                        manager.activeVehicle = vehicle
                                    }
                                }
                                if (typeof mainWindow !== "undefined" && mainWindow.showVehicleConfig) {
                                    mainWindow.showVehicleConfig()
                                }
                            }
                        }
                        ToolButton {
                            objectName: "sitlConnect"
                            text: qsTr("Connect")
                            visible: card.stopped
                            enabled: !card.downloading
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: qsTr("Connect")
                            onClicked: card.connection.connectTo()
                        }
                    }
                }
            }
        }
    }
}

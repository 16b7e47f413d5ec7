import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtPositioning

import Zavolta.Map
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "RemoteIdFormat.js" as Format

// The received remote-ID aircraft and their operators on the fly view's map; the operator's own aircraft are not
// drawn. An aircraft's popup tells its identities and distances and opens the scanner view on it.
MapItemGroup {
    id: root
    objectName: "remoteIdMapItems"

    readonly property var plugin: typeof RemoteIdScanner !== "undefined" ? RemoteIdScanner : null
    readonly property var manager: plugin ? plugin.openDroneIDMgr : null
    readonly property var settings: plugin ? plugin.settings : null
    readonly property real markerSize: ScreenTools.defaultFontPixelHeight * 2.2

    visible: settings !== null && settings.showAtMapEnabled

    /// Shows both places, moving or zooming the map only when one of them is out of view.
    function showBoth(aircraft, operator) {
        if (!root.map || !aircraft.isValid || !operator.isValid) {
            return
        }
        var region = root.map.visibleRegion
        if (region.contains(aircraft) && region.contains(operator)) {
            return
        }
        root.map.fitViewportToGeoShape(QtPositioning.rectangle([aircraft, operator]), root.markerSize * 2)
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    MapItemView {
        model: root.manager ? root.manager.openDroneIDList : null
        delegate: MapItemGroup {
            id: entry
            objectName: "remoteIdMapEntry"
            readonly property var record: object
            readonly property int recordIndex: index
            readonly property alias popup: popup
            readonly property string numberText: Format.positionLabel(index)
            readonly property bool isChinese: record.system.isChinese
            readonly property var aircraftCoordinate: QtPositioning.coordinate(record.location.latitude,
                                                                               record.location.longitude)
            readonly property var operatorCoordinate: QtPositioning.coordinate(record.system.operatorLatitude,
                                                                               record.system.operatorLongitude)
            visible: !record.isMy

            MapQuickItem {
                id: aircraftMarker
                objectName: "remoteIdAircraft"
                coordinate: entry.aircraftCoordinate
                anchorPoint.x: aircraftFace.width / 2
                anchorPoint.y: aircraftFace.height / 2
                z: 2
                sourceItem: Item {
                    id: aircraftFace
                    width: root.markerSize
                    height: root.markerSize
                    Image {
                        anchors.fill: parent
                        source: "qrc:/Plugins/RemoteIdScanner/img/image_location_uav.svg"
                        sourceSize.width: width
                        sourceSize.height: height
                        rotation: isFinite(entry.record.location.direction) ? entry.record.location.direction : 0
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "remoteIdAircraftNumber"
                        anchors { top: parent.bottom; horizontalCenter: parent.horizontalCenter }
                        text: entry.numberText
                        color: "white"
                        font.bold: true
                        style: Text.Outline
                        styleColor: "black"
                    }
                    MouseArea {
                        objectName: "remoteIdAircraftArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: {
                            closeTimer.stop()
                            popup.open()
                        }
                        onExited: closeTimer.restart()
                        onClicked: popup.visible ? popup.close() : popup.open()
                    }

                    Popup {
                        id: popup
                        objectName: "remoteIdAircraftPopup"
                        x: aircraftFace.width + ScreenTools.defaultFontPixelWidth
                        y: -height / 2 + aircraftFace.height / 2
                        padding: ScreenTools.defaultFontPixelWidth
                        closePolicy: Popup.CloseOnEscape
                        readonly property bool hovered: popupHover.hovered

                        onHoveredChanged: hovered ? closeTimer.stop() : closeTimer.restart()

                        background: Rectangle {
                            color: zvtPal.window
                            border.color: zvtPal.buttonBorder
                            radius: 4
                            opacity: 0.95
                        }

                        HoverHandler { id: popupHover }

                        ColumnLayout {
                            spacing: ScreenTools.defaultFontPixelHeight / 4
                            Label {
                                textFormat: Text.PlainText
                                objectName: "remoteIdPopupId"
                                text: entry.record.basicID.uasID
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "remoteIdPopupId2"
                                text: entry.isChinese ? qsTr("Registration Marks") + ":" + entry.record.operatorID.id
                                                      : entry.record.basicID2.uasID
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "remoteIdPopupVehicleDistance"
                                text: qsTr("Vehicle dis:") + Format.distanceText(entry.record.location.distance, "m",
                                                                                  qsTr("Unknown"))
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "remoteIdPopupOperatorDistance"
                                text: qsTr("Operator dis:") + Format.distanceText(entry.record.system.distance, "m",
                                                                                   qsTr("Unknown"))
                                font.underline: operatorLineArea.containsMouse
                                MouseArea {
                                    id: operatorLineArea
                                    objectName: "remoteIdPopupOperatorLine"
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: {
                                        root.showBoth(entry.aircraftCoordinate, entry.operatorCoordinate)
                                        entry.record.system.showOperator = true
                                    }
                                }
                            }
                            Button {
                                objectName: "remoteIdPopupOpenView"
                                text: qsTr("Open")
                                onClicked: {
                                    popup.close()
                                    if (root.manager) {
                                        root.manager.setShowIndicator(entry.recordIndex)
                                    }
                                }
                            }
                        }
                    }
                    Timer {
                        id: closeTimer
                        objectName: "remoteIdPopupCloseTimer"
                        interval: 1000
                        repeat: false
                        onTriggered: if (!popup.hovered) popup.close()
                    }
                }
            }

            MapQuickItem {
                id: operatorMarker
                objectName: "remoteIdOperator"
                coordinate: entry.operatorCoordinate
                anchorPoint.x: operatorFace.width / 2
                anchorPoint.y: operatorFace.height / 2
                z: 1
                sourceItem: Item {
                    id: operatorFace
                    objectName: "remoteIdOperatorFace"
                    property real scale2: 1
                    width: root.markerSize * scale2
                    height: root.markerSize * scale2
                    Image {
                        anchors.fill: parent
                        source: "qrc:/Plugins/RemoteIdScanner/img/image_location_operator.svg"
                        sourceSize.width: root.markerSize * 2
                        sourceSize.height: root.markerSize * 2
                    }
                    Label {
                        textFormat: Text.PlainText
                        anchors { top: parent.bottom; horizontalCenter: parent.horizontalCenter }
                        text: entry.numberText
                        color: "white"
                        font.bold: true
                        style: Text.Outline
                        styleColor: "black"
                    }
                    // Grows to twice its width, holds, shrinks back, then clears the request.
                    SequentialAnimation {
                        id: showOperatorAnimation
                        objectName: "remoteIdOperatorAnimation"
                        running: entry.record.system.showOperator
                        NumberAnimation { target: operatorFace; property: "scale2"; to: 2; duration: 1000 }
                        PauseAnimation { duration: 2000 }
                        NumberAnimation { target: operatorFace; property: "scale2"; to: 1; duration: 1000 }
                        ScriptAction { script: entry.record.system.showOperator = false }
                    }
                }
            }
        }
    }
}

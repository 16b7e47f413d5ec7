import QtQuick
import QtPositioning

import Zavolta.Map

// The map face of a transect pattern: its area, the transects as one line through visualTransectPoints, and
// markers at the entry (numbered with the first sequence number) and at the exit (the last one). The area is
// editable while polygonInteractive is set and the pattern is the current item.
MapItemGroup {
    id: root

    property var missionItem: null
    property bool polygonInteractive: true
    property color transectColor: "white"
    property color markerColor: "#3070ff"

    readonly property var _polygon: missionItem ? missionItem.surveyAreaPolygon : null
    readonly property bool _current: missionItem !== null && missionItem.isCurrentItem

    signal clicked(int sequenceNumber)

    Binding {
        target: root._polygon
        property: "interactive"
        value: root.polygonInteractive && root._current
        when: root._polygon !== null
    }

    ShapePolygonEditor {
        objectName: "transectArea"
        mapPolygon: root._polygon
        interiorColor: "#40ffffff"
        borderColor: "#30d0ff"
    }

    MapPolyline {
        objectName: "transectLine"
        path: root.missionItem ? root.missionItem.visualTransectPoints : []
        line.color: root.transectColor
        line.width: 3
    }

    component Marker: MapQuickItem {
        id: marker
        property string label: ""
        property real size: 22
        anchorPoint.x: size / 2
        anchorPoint.y: size / 2
        z: 50
        sourceItem: Rectangle {
            width: marker.size
            height: marker.size
            radius: width / 2
            color: root.markerColor
            border.color: "white"
            border.width: 2
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: marker.label
                color: "white"
                font.bold: true
                font.pixelSize: marker.size * 0.55
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.clicked(root.missionItem.sequenceNumber)
            }
        }
    }

    Marker {
        objectName: "entryMarker"
        visible: root.missionItem !== null && root.missionItem.coordinate.isValid
        coordinate: root.missionItem ? root.missionItem.coordinate : QtPositioning.coordinate()
        label: root.missionItem ? root.missionItem.sequenceNumber : ""
    }

    Marker {
        objectName: "exitMarker"
        visible: root.missionItem !== null && root.missionItem.exitCoordinate.isValid
        coordinate: root.missionItem ? root.missionItem.exitCoordinate : QtPositioning.coordinate()
        label: root.missionItem ? root.missionItem.lastSequenceNumber : ""
    }
}

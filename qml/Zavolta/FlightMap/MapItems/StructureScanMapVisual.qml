import QtQuick
import QtPositioning

import Zavolta.Map

// A structure scan on the map: the structure's outline (editable while the item is current and the map is
// interactive), the flight polygon around it, and the entry and exit labels, which select the item.
MapItemGroup {
    id: root

    property var object: null
    property bool interactive: true

    readonly property var _structurePolygon: object ? object.structurePolygon : null
    readonly property var _flightPolygon: object ? object.flightPolygon : null
    readonly property bool _showLabels: object !== null && object.exitCoordinate.isValid && interactive

    function _select() {
        if (object && object.masterController) {
            object.masterController.missionController.setCurrentPlanViewSeqNum(object.sequenceNumber, false)
        }
    }

    Binding {
        target: root._structurePolygon
        when: root._structurePolygon !== null
        property: "interactive"
        value: root.object !== null && root.object.isCurrentItem && root.interactive
    }

    ShapePolygonEditor {
        objectName: "structurePolygonEditor"
        mapPolygon: root._structurePolygon
        borderColor: "black"
        borderWidth: 1
        interiorColor: "green"
        interiorOpacity: 0.5 * root.opacity
        altColor: "red"
    }

    MapPolygon {
        objectName: "flightPolygon"
        path: root._flightPolygon ? root._flightPolygon.path : []
        color: "transparent"
        border.color: "white"
        border.width: 2
    }

    Component {
        id: labelComponent
        Rectangle {
            property string text: ""
            property int index: 0
            signal clicked()
            width: labelText.implicitWidth + 10
            height: labelText.implicitHeight + 6
            radius: height / 2
            color: "#3070ff"
            border.color: "white"
            border.width: 1
            Text {
                textFormat: Text.PlainText
                id: labelText
                anchors.centerIn: parent
                text: parent.text + " " + parent.index
                color: "white"
                font.bold: true
            }
            MouseArea {
                anchors.fill: parent
                onClicked: parent.clicked()
            }
        }
    }

    MapQuickItem {
        id: entryLabel
        objectName: "entryLabel"
        visible: root._showLabels
        coordinate: root.object ? root.object.coordinate : QtPositioning.coordinate()
        anchorPoint.x: sourceItem ? sourceItem.width / 2 : 0
        anchorPoint.y: sourceItem ? sourceItem.height : 0
        z: 90
        sourceItem: Loader {
            sourceComponent: labelComponent
            onLoaded: {
                item.text = qsTr("Entry")
                item.index = Qt.binding(function() { return root.object ? root.object.sequenceNumber : 0 })
                item.clicked.connect(root._select)
            }
            width: item ? item.width : 0
            height: item ? item.height : 0
        }
    }

    MapQuickItem {
        objectName: "exitLabel"
        visible: root._showLabels
        coordinate: root.object ? root.object.exitCoordinate : QtPositioning.coordinate()
        anchorPoint.x: sourceItem ? sourceItem.width / 2 : 0
        anchorPoint.y: 0
        z: 90
        sourceItem: Loader {
            sourceComponent: labelComponent
            onLoaded: {
                item.text = qsTr("Exit")
                item.index = Qt.binding(function() { return root.object ? root.object.lastSequenceNumber : 0 })
                item.clicked.connect(root._select)
            }
            width: item ? item.width : 0
            height: item ? item.height : 0
        }
    }
}

import QtQuick
import QtPositioning

import Zavolta 1.0
import Zavolta.Map

import "../FlightMap/MapItems"

// The active vehicle's mission on the fly view's map, as the plan view draws it: the legs, a numbered marker
// per item (the vehicle's current item larger and orange) and the patterns' own visuals, none of them editable.
MapItemGroup {
    id: root

    property var missionController: null
    signal itemDoubleTapped()

    MissionLineView {
        objectName: "flyMissionLine"
        isflyViewline: true
        model: root.missionController ? root.missionController.simpleFlightPathSegments : null
    }

    MapItemView {
        objectName: "flyMissionItems"
        model: root.missionController ? root.missionController.visualItems : null
        delegate: MapItemGroup {
            id: itemVisual
            readonly property var missionItem: object
            readonly property bool isPattern: !missionItem.isSimpleItem && !missionItem.homePosition

            // Home is the vehicle's own marker.
            MarkerMapItem {
                objectName: "flyMissionMarker_" + itemVisual.missionItem.sequenceNumber
                visible: !itemVisual.isPattern && !itemVisual.missionItem.homePosition
                         && itemVisual.missionItem.specifiesCoordinate && itemVisual.missionItem.coordinate.isValid
                coordinate: itemVisual.missionItem.coordinate
                label: String(itemVisual.missionItem.sequenceNumber)
                fillColor: itemVisual.missionItem.isCurrentItem ? "#e08000" : "#1070c0"
                size: itemVisual.missionItem.isCurrentItem ? 26 : 20
                z: Zavolta.zOrderMapItems
                TapHandler {
                    onDoubleTapped: root.itemDoubleTapped()
                }
            }

            Loader {
                active: itemVisual.isPattern && itemVisual.missionItem.mapVisualQML !== ""
                source: active ? "qrc:/qml/Zavolta/FlightMap/MapItems/" + itemVisual.missionItem.mapVisualQML : ""
                onLoaded: {
                    if (item.hasOwnProperty("missionItem")) item.missionItem = itemVisual.missionItem
                    if (item.hasOwnProperty("interactive")) item.interactive = false
                }
            }
        }
    }
}

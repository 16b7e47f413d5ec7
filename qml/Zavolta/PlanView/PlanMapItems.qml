import QtQuick
import QtPositioning

import Zavolta 1.0
import Zavolta.FlightMap 1.0
import Zavolta.Map
import Zavolta.Palette 1.0

import "../FlightMap/MapItems"

// What the plan view draws on its map: the mission's legs and items, the pattern visuals, the geofence shapes
// with the breach return point, and the rally points. Clicks on an item make it current; a press and hold or a
// right click asks for its context menu.
MapItemGroup {
    id: root

    property var planMasterController: null
    /// 1 mission, 2 fence, 3 rally: the layer being edited is interactive, the others only drawn.
    property int editingLayer: 1

    readonly property var missionController: planMasterController ? planMasterController.missionController : null
    readonly property var geoFenceController: planMasterController ? planMasterController.geoFenceController : null
    readonly property var rallyPointController: planMasterController ? planMasterController.rallyPointController : null

    /// kind: "mission", "rally" or "breachReturn"; target: the item, point or coordinate; index: its list index.
    signal contextMenuRequested(string kind, var target, int index)

    ZvtPalette { id: zvtPal }

    MissionLineView {
        objectName: "planMissionLine"
        model: root.missionController ? root.missionController.simpleFlightPathSegments : null
    }

    MapItemView {
        objectName: "planVisualItems"
        model: root.missionController ? root.missionController.visualItems : null
        delegate: MapItemGroup {
            id: itemVisual
            readonly property var missionItem: object
            readonly property int itemIndex: index
            readonly property bool isPattern: !missionItem.isSimpleItem && !missionItem.homePosition

            // Simple items and the planned home: a numbered marker.
            MarkerMapItem {
                objectName: "planItemMarker_" + itemVisual.itemIndex
                visible: !itemVisual.isPattern && itemVisual.missionItem.specifiesCoordinate
                         && itemVisual.missionItem.coordinate.isValid
                coordinate: itemVisual.missionItem.coordinate
                label: itemVisual.missionItem.homePosition ? "H" : String(itemVisual.missionItem.sequenceNumber)
                fillColor: itemVisual.missionItem.homePosition ? "#20a040"
                           : (itemVisual.missionItem.isCurrentItem ? "#e08000" : "#1070c0")
                size: itemVisual.missionItem.isCurrentItem ? 26 : 22
                z: Zavolta.zOrderMapItems

                TapHandler {
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onTapped: function(eventPoint, button) {
                        root.missionController.setCurrentPlanViewSeqNum(itemVisual.missionItem.sequenceNumber, false)
                        if (button === Qt.RightButton && !itemVisual.missionItem.homePosition) {
                            root.contextMenuRequested("mission", itemVisual.missionItem, itemVisual.itemIndex)
                        }
                    }
                    onLongPressed: {
                        if (!itemVisual.missionItem.homePosition) {
                            root.contextMenuRequested("mission", itemVisual.missionItem, itemVisual.itemIndex)
                        }
                    }
                }
            }

            // Patterns draw themselves.
            Loader {
                active: itemVisual.isPattern && itemVisual.missionItem.mapVisualQML !== ""
                source: active ? "qrc:/qml/Zavolta/FlightMap/MapItems/" + itemVisual.missionItem.mapVisualQML : ""
                onLoaded: {
                    if (item.hasOwnProperty("missionItem")) item.missionItem = itemVisual.missionItem
                    if (item.hasOwnProperty("interactive")) item.interactive = Qt.binding(function() { return root.editingLayer === 1 && itemVisual.missionItem.isCurrentItem })
                }
            }
        }
    }

    // Geofence
    MapItemView {
        objectName: "planFencePolygons"
        model: root.geoFenceController ? root.geoFenceController.polygons : null
        delegate: ShapePolygonEditor {
            mapPolygon: object
            borderColor: object.inclusion ? zvtPal.mapMissionTrajectory : "#e04040"
            interiorColor: object.inclusion ? "#2030d0ff" : "#30e04040"
        }
    }
    MapItemView {
        objectName: "planFenceCircles"
        model: root.geoFenceController ? root.geoFenceController.circles : null
        delegate: ShapeCircleEditor {
            readonly property ZvtMapCircle fenceCircle: object
            mapCircle: fenceCircle
            borderColor: object.inclusion ? zvtPal.mapMissionTrajectory : "#e04040"
            interiorColor: object.inclusion ? "#2030d0ff" : "#30e04040"
        }
    }
    MarkerMapItem {
        objectName: "planBreachReturn"
        visible: root.geoFenceController !== null && root.geoFenceController.breachReturnPoint.isValid
        coordinate: root.geoFenceController ? root.geoFenceController.breachReturnPoint : QtPositioning.coordinate()
        label: "B"
        fillColor: "#c04080"
        TapHandler {
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onTapped: function(eventPoint, button) {
                if (button === Qt.RightButton) root.contextMenuRequested("breachReturn", root.geoFenceController.breachReturnPoint, -1)
            }
            onLongPressed: root.contextMenuRequested("breachReturn", root.geoFenceController.breachReturnPoint, -1)
        }
    }

    // Rally points
    MapItemView {
        objectName: "planRallyPoints"
        model: root.rallyPointController ? root.rallyPointController.points : null
        delegate: MarkerMapItem {
            coordinate: object.coordinate
            label: "R"
            fillColor: object === root.rallyPointController.currentRallyPoint ? "#e08000" : "#a06020"
            TapHandler {
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onTapped: function(eventPoint, button) {
                    root.rallyPointController.currentRallyPoint = object
                    if (button === Qt.RightButton) root.contextMenuRequested("rally", object, index)
                }
                onLongPressed: root.contextMenuRequested("rally", object, index)
            }
        }
    }
}

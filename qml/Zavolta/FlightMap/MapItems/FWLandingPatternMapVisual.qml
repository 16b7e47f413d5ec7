import QtQuick
import QtPositioning

import Zavolta.Map

// The fixed-wing landing pattern on the map: the shared landing parts, the landing area around the landing
// point and the heights at both ends of the glide.
MapItemGroup {
    id: root
    property var missionItem: null

    readonly property bool _set: missionItem !== null && missionItem.landingCoordSet
    readonly property var _landing: missionItem ? missionItem.landingCoordinate : QtPositioning.coordinate()
    readonly property var _glideStart: missionItem
        ? (missionItem.useLoiterToAlt.value ? missionItem.slopeStartCoordinate : missionItem.finalApproachCoordinate)
        : QtPositioning.coordinate()
    readonly property real _heading: missionItem ? Number(missionItem.landingHeading.rawValue) : 0

    // A strip 30 m wide from 40 m before to 40 m past the landing point.
    function _areaCorner(along, across) {
        return _landing.atDistanceAndAzimuth(along, _heading).atDistanceAndAzimuth(across, _heading + 90)
    }

    MapPolygon {
        objectName: "landingArea"
        visible: root._set
        color: "#4000ff00"
        border.color: "#00c000"
        border.width: 1
        path: root._set ? [root._areaCorner(-40, -15), root._areaCorner(40, -15), root._areaCorner(40, 15),
                           root._areaCorner(-40, 15)] : []
    }

    LandingPatternMapItems {
        objectName: "landingPatternItems"
        missionItem: root.missionItem
        moveWholePattern: true
    }

    Repeater {
        model: root._set ? [
            { name: "glideStartHeight", coordinate: root._glideStart, fact: root.missionItem.finalApproachAltitude },
            { name: "landingHeight", coordinate: root._landing, fact: root.missionItem.landingAltitude }
        ] : []
        delegate: MapQuickItem {
            objectName: modelData.name
            coordinate: modelData.coordinate
            anchorPoint.x: -12
            anchorPoint.y: label.height / 2
            sourceItem: Text {
                textFormat: Text.PlainText
                id: label
                text: modelData.fact.valueString + " " + modelData.fact.units
                color: "white"
                style: Text.Outline
                styleColor: "black"
                font.pixelSize: 13
            }
        }
    }
}

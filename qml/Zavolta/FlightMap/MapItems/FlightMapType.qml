import QtQuick

import Zavolta 1.0

// Keeps a map on the flight map's current type, the flight-map settings' provider and type ("Bing Hybrid"),
// and follows a change of either at once.
QtObject {
    id: root

    /// The map kept on the type.
    property var map: null
    readonly property var flightMapSettings: Zavolta.settingsManager ? Zavolta.settingsManager.flightMapSettings : null
    /// "Provider Type".
    readonly property string mapTypeName: flightMapSettings
                                          ? flightMapSettings.mapProvider.rawValue + " " + flightMapSettings.mapType.rawValue : ""

    /// False while the map cannot show the chosen type (the map keeps the type it had).
    property bool available: true

    function apply() {
        if (map && map.mapReady && mapTypeName !== "") {
            available = map.setActiveMapTypeByName(mapTypeName)
            if (!available) {
                console.warn("Map type not available:", mapTypeName)
            }
        }
    }

    // Once per pass of the event loop: provider and type are often set one after the other.
    onMapTypeNameChanged: Qt.callLater(apply)
    onMapChanged: apply()
    // A map that became ready while the bindings were being set, before the Connections below had it as its
    // target, gets the type here instead of a pass of the event loop later (after its default type's tiles
    // were asked for).
    Component.onCompleted: apply()

    property Connections _readiness: Connections {
        target: root.map
        function onMapReadyChanged() { root.apply() }
    }
}

import QtQuick

import Zavolta.Map

// The fly view's map: it follows the active vehicle unless something asked it to stop.
Map {
    /// Set by the edition's zone layer when it fits the map to an area: the vehicle is not followed any more.
    property bool _disableVehicleTracking: false
}

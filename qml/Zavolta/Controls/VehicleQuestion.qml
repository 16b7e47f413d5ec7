import QtQml

import Zavolta 1.0

// The vehicle a question that ends in a command is asked for. Taken when the question opens, it is the vehicle
// the answer goes to, also after another vehicle became active; the question names it while more than one
// vehicle is connected. Should it go before the answer, `gone` tells the question to close: nothing is sent.
QtObject {
    id: root

    /// The vehicle asked for; null while no question is open.
    property var vehicle: null
    readonly property bool asking: vehicle !== null
    /// The vehicle of the open question went: the question closes without sending anything.
    signal gone()

    readonly property var _manager: Zavolta.multiVehicleManager
    readonly property bool manyVehicles: _manager !== null && _manager.vehicles.count > 1

    /// Opens a question for this vehicle; false without one.
    function ask(askedVehicle) {
        vehicle = askedVehicle ? askedVehicle : null
        return vehicle !== null
    }
    /// The vehicle the answer goes to, while it is still connected; null otherwise. The question is over.
    function take() {
        var asked = _connected(vehicle) ? vehicle : null
        vehicle = null
        return asked
    }
    function clear() {
        vehicle = null
    }
    /// The text of the question, led by the vehicle's name while more than one vehicle is connected.
    function named(text) {
        return vehicle && manyVehicles ? qsTr("Vehicle %1: %2").arg(vehicle.id).arg(text) : text
    }

    function _connected(candidate) {
        if (!candidate || !_manager) {
            return false
        }
        for (var i = 0; i < _manager.vehicles.count; i++) {
            if (_manager.vehicles.get(i) === candidate) {
                return true
            }
        }
        return false
    }

    property Connections _removals: Connections {
        target: root._manager
        function onVehicleRemoved(removed) {
            if (root.vehicle !== null && removed === root.vehicle) {
                root.vehicle = null
                root.gone()
            }
        }
    }
}

import QtQuick

import "qrc:/qml/Zavolta/FlightDisplay"

// The fly view's checklist panel with the edition's checklists, chosen by vehicle class (the core's when the
// edition's do not load).
PreFlightCheckListPanel {
    id: panel

    readonly property string _editionFolder: "qrc:/Plugins/PrecheckList/qml/checklists/"
    readonly property string _coreFolder: "qrc:/qml/Zavolta/FlightDisplay/"
    readonly property bool _editionAvailable: {
        var component = Qt.createComponent(_editionFolder + "MrvDefaultChecklist.qml")
        var ok = component.status === Component.Ready
        if (!ok) {
            console.warn("The edition's checklists do not load:", component.errorString())
        }
        return ok
    }
    // By vehicle class, first match wins; the default list last.
    readonly property var _lists: [
        { vehicleClass: "multiRotor", edition: "MrvMultiRotorChecklist.qml", core: "MultiRotorChecklist.qml" },
        { vehicleClass: "vtol", edition: "MrvVTOLChecklist.qml", core: "VTOLChecklist.qml" },
        { vehicleClass: "rover", edition: "MrvRoverChecklist.qml", core: "RoverChecklist.qml" },
        { vehicleClass: "sub", edition: "MrvSubChecklist.qml", core: "SubChecklist.qml" },
        { vehicleClass: "fixedWing", edition: "MrvFixedWingChecklist.qml", core: "FixedWingChecklist.qml" },
        { vehicleClass: "", edition: "MrvDefaultChecklist.qml", core: "DefaultChecklist.qml" }
    ]

    function _loads(url) {
        return Qt.createComponent(url).status === Component.Ready
    }

    chooseUrl: function(vehicle) {
        var list = panel._lists[panel._lists.length - 1]
        for (var i = 0; vehicle && i < panel._lists.length - 1; i++) {
            if (vehicle[panel._lists[i].vehicleClass]) {
                list = panel._lists[i]
                break
            }
        }
        if (panel._editionAvailable) {
            return panel._editionFolder + list.edition
        }
        // The core may lack a class's own list: then its default list.
        var core = panel._coreFolder + list.core
        return panel._loads(core) ? core : panel._coreFolder + "DefaultChecklist.qml"
    }
}

import QtQuick

import "qrc:/qml/Zavolta/FlightDisplay"

// The fly view's checklist panel with the edition's checklists, chosen by vehicle class (the core's when the
// edition's do not load).
PreFlightCheckListPanel {
    id: panel

    readonly property string _editionFolder: "qrc:/Plugins/PrecheckList/qml/checklists/"
    readonly property bool _editionAvailable: {
        var component = Qt.createComponent(_editionFolder + "MrvDefaultChecklist.qml")
        var ok = component.status === Component.Ready
        if (!ok) {
            console.warn("The edition's checklists do not load:", component.errorString())
        }
        return ok
    }

    chooseUrl: function(vehicle) {
        var edition = panel._editionAvailable
        var folder = edition ? panel._editionFolder : "qrc:/qml/Zavolta/FlightDisplay/"
        var prefix = edition ? "Mrv" : ""
        var name = "Default"
        if (vehicle) {
            if (vehicle.multiRotor) {
                name = "MultiRotor"
            } else if (vehicle.vtol) {
                name = "VTOL"
            } else if (vehicle.rover) {
                name = "Rover"
            } else if (vehicle.sub) {
                name = "Sub"
            } else if (vehicle.fixedWing) {
                name = "FixedWing"
            }
        }
        // The core has only its default list.
        if (!edition) {
            name = "Default"
        }
        return folder + prefix + name + "Checklist.qml"
    }
}

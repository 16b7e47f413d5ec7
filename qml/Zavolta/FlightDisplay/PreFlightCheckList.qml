import QtQuick

// The fly view's checklist panel with the core's checklists, chosen by vehicle class.
PreFlightCheckListPanel {
    chooseUrl: function(vehicle) {
        var folder = "qrc:/qml/Zavolta/FlightDisplay/"
        return folder + "DefaultChecklist.qml"
    }
}

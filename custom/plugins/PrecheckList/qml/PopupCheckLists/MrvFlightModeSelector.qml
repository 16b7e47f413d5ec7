import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Custom.Widgets 1.0
import Morvane.Plugins.QmlModes 1.0
import "qrc:/qml/Zavolta/Controls"

// The flight-mode check: choosing a mode switches the vehicle at once and keeps the choice in the checklist's
// context. Closing the page passes the check.
MrvPopupDialog {
    id: page
    objectName: "flightModeSelector"
    title: action.name


    onClosed: passed()

    PrecheckFlightModeAction { id: action; vehicle: page.vehicle }

    Label {
        Layout.maximumWidth: 460
        wrapMode: Text.WordWrap
        text: qsTr("Note: Selecting Flight Mode will switch the mode in real time. Do not manually switch modes or use other methods to switch modes, as this may result in an incorrect mode!")
    }
    PlainComboBox {
        objectName: "flightModeCombo"
        Layout.preferredWidth: 240
        model: page.vehicle ? page.vehicle.flightModes : []
        currentIndex: page.vehicle ? model.indexOf(page.vehicle.flightMode) : -1
        onActivated: function(index) {
            var mode = model[index]
            page.vehicle.flightMode = mode
            if (page.contextObject && page.contextObject.data) {
                var data = page.contextObject.data
                data["flightMode"] = mode
                page.contextObject.data = data
            }
        }
    }
}

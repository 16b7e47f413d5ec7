import QtQuick
import QtQuick.Window

import "qrc:/qml/Zavolta/FlightDisplay"

// A check of the edition's checklist that runs in a pop-up page: pressing it opens the page (on the main window,
// with the checklist's shared context) and the page's passed confirms the check as a click would.
PreFlightCheckButton {
    id: button

    property string popupComponentUrl: ""
    /// The plug-in's prototype action of the check (its texts and page); the page makes its own.
    property var precheckAction: null
    property var contextObject: null
    property var _popup: null

    function _openPopup() {
        var component = Qt.createComponent(popupComponentUrl)
        if (component.status !== Component.Ready) {
            console.warn("Cannot open the check page", popupComponentUrl, component.errorString())
            return
        }
        var window = button.Window.window
        var popup = component.createObject(window ? window.contentItem : button, { contextObject: button.contextObject })
        if (!popup) {
            console.warn("Cannot create the check page", popupComponentUrl, component.errorString())
            return
        }
        popup.passed.connect(button.confirm)
        _popup = popup
        popup.open()
    }

    function activate() {
        if (popupComponentUrl !== "") {
            _openPopup()
        } else {
            confirm()
        }
    }
}

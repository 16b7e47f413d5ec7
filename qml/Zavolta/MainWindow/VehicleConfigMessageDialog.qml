import QtQuick
import QtQuick.Controls

import Zavolta.ScreenTools 1.0

// Asks to configure a vehicle now: "Configure now" opens the setup page of the component, or the parameter
// editor when there is no component and the caller asked for it; "Configure later" closes. Once the vehicle
// (and with it its component) has gone, "Configure now" opens nothing.
Dialog {
    id: dialog
    objectName: "vehicleConfigDialog"
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.6 : 600, ScreenTools.defaultFontPixelWidth * 64)

    /// The setup component to open, or null.
    property var component: null
    property var vehicle: null
    property bool showParameters: false
    // What was asked for: the variants read null once their objects are gone.
    property bool _forComponent: false
    property bool _forVehicle: false
    property alias text: configText.text

    /// Opens the vehicle setup view at a component's page.
    signal setupComponentRequested(var component)
    /// Opens the parameter editor.
    signal parametersRequested()

    function ask(comp, v, dialogTitle, dialogText, showParamPanel) {
        component = comp
        vehicle = v
        _forComponent = !!comp
        _forVehicle = !!v
        showParameters = !!showParamPanel
        title = dialogTitle
        text = dialogText
        open()
    }

    function configureNow() {
        close()
        if (_forComponent) {
            if (component) {
                setupComponentRequested(component)
            }
        } else if (showParameters && (!_forVehicle || vehicle)) {
            parametersRequested()
        }
    }

    Label {
        id: configText
        objectName: "vehicleConfigText"
        width: parent.width
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }

    footer: DialogButtonBox {
        Button {
            objectName: "configureNowButton"
            text: qsTr("Configure now")
            onClicked: dialog.configureNow()
        }
        Button {
            objectName: "configureLaterButton"
            text: qsTr("Configure later")
            onClicked: dialog.close()
        }
    }
}

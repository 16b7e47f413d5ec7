import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"

// One gimbal mount instance: its serial port (kept on the vehicle), the port's protocol and baud, and the
// mount parameters.
ColumnLayout {
    id: root
    objectName: "apmGimbalInstance" + instance
    property int instance: 1

    APMGimbalComponentController { id: controller }

    readonly property var serialSettings: controller.gimbalSerialSettingsModel.count >= instance
                                          ? controller.gimbalSerialSettingsModel.get(instance - 1) : null
    readonly property int port: serialSettings ? serialSettings.port : 0

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }

    readonly property var protocolFact: port > 0 ? fact("SERIAL" + port + "_PROTOCOL") : null
    readonly property var baudFact: port > 0 ? fact("SERIAL" + port + "_BAUD") : null

    // The page shows the port's values: they are copied into the instance's settings.
    Binding { target: root.serialSettings; property: "protocol"; value: root.protocolFact ? root.protocolFact.rawValue : -1; when: root.serialSettings !== null }
    Binding { target: root.serialSettings; property: "baud"; value: root.baudFact ? root.baudFact.rawValue : -1; when: root.serialSettings !== null }

    RowLayout {
        Label { text: qsTr("Serial Port") }
        ComboBox {
            objectName: "gimbalSerialPort"
            model: controller.availableSerials()
            currentIndex: root.port
            onActivated: (index) => { if (root.serialSettings) root.serialSettings.port = index }
        }
    }
    RowLayout {
        visible: root.protocolFact !== null
        Label { text: qsTr("Protocol") }
        FactEditor { fact: root.protocolFact }
    }
    RowLayout {
        visible: root.baudFact !== null
        Label { text: qsTr("Baud") }
        FactEditor { fact: root.baudFact }
    }
    APMGimbalParams { instance: root.instance; controller: controller; Layout.fillWidth: true }
}

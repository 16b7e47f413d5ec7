import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The DroneCAN page: the CAN bus, the nodes heard on it, and the parameters of the selected node.
Item {
    id: root
    objectName: "droneCanSetup"
    property var vehicleComponent: null

    MrvAPMDroneCanComponentController { id: controller; objectName: "droneCanController" }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        RowLayout {
            Label { text: qsTr("CAN Bus Number"); color: zvtPal.text }
            ComboBox {
                objectName: "droneCanBusCombo"
                model: ["Mavlink-CAN1", "Mavlink-CAN2"]
                currentIndex: controller.busNumber - 1
                onActivated: (index) => controller.busNumber = Math.max(index, 0) + 1
            }
        }

        DroneCanNodeInfoViewer {
            controller: controller
            Layout.fillWidth: true
            Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 12
        }

        RowLayout {
            Button {
                objectName: "droneCanRetrieveAll"
                text: qsTr("Retrieve all parameters")
                onClicked: controller.requestAllParameters()
            }
            Button {
                objectName: "droneCanWriteAll"
                text: qsTr("Write all parameters")
                enabled: controller.currentNodeInfoIndex >= 0
                onClicked: controller.saveAllParameters()
            }
        }

        DroneCanParameterEditor {
            controller: controller
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}

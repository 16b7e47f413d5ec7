import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"

// The multicopter responsiveness and the overall velocity limits, each behind its switch (a negative value: off).
Item {
    id: root
    objectName: "px4FlightBehavior"
    property var vehicleComponent: null

    FactPanelController { id: controller }

    ColumnLayout {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Repeater {
            model: [{ name: "SYS_VEHICLE_RESP", label: qsTr("Responsiveness"), on: 0.4 },
                    { name: "MPC_XY_VEL_ALL", label: qsTr("Overall Horizontal Velocity"), on: 12 },
                    { name: "MPC_Z_VEL_ALL", label: qsTr("Overall Vertical Velocity"), on: 3 }]
            RowLayout {
                readonly property var fact: controller.parameterExists(-1, modelData.name)
                                            ? controller.getParameterFact(-1, modelData.name, false) : null
                visible: fact !== null
                Switch {
                    objectName: "enable_" + modelData.name
                    checked: parent.fact !== null && parent.fact.value >= 0
                    onClicked: parent.fact.value = checked ? modelData.on : -1
                }
                Label { textFormat: Text.PlainText; text: modelData.label; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                FactEditor { fact: parent.fact; enabled: parent.fact !== null && parent.fact.value >= 0 }
            }
        }
    }
}

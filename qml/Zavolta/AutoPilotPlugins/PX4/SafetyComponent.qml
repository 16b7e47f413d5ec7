import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

// The PX4 failsafe parameters.
Item {
    id: root
    objectName: "safetySetup"
    property var vehicleComponent: null

    FactPanelController { id: controller }

    ScrollView {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight
            PX4ParameterList {
                controller: controller
                title: qsTr("Low Battery Failsafe Trigger")
                parameters: [{ name: "COM_LOW_BAT_ACT", label: qsTr("Failsafe Action") },
                             { name: "BAT_LOW_THR", label: qsTr("Battery Warn Level") },
                             { name: "BAT_CRIT_THR", label: qsTr("Battery Failsafe Level") },
                             { name: "BAT_EMERGEN_THR", label: qsTr("Battery Emergency Level") }]
            }
            PX4ParameterList {
                controller: controller
                title: qsTr("RC Loss Failsafe Trigger")
                parameters: [{ name: "NAV_RCL_ACT", label: qsTr("Failsafe Action") },
                             { name: "COM_RC_LOSS_T", label: qsTr("RC Loss Timeout") }]
            }
            PX4ParameterList {
                controller: controller
                title: qsTr("Data Link Loss Failsafe Trigger")
                parameters: [{ name: "NAV_DLL_ACT", label: qsTr("Failsafe Action") },
                             { name: "COM_DL_LOSS_T", label: qsTr("Data Link Loss Timeout") }]
            }
            PX4ParameterList {
                controller: controller
                title: qsTr("Geofence Failsafe Trigger")
                parameters: [{ name: "GF_ACTION", label: qsTr("Action on breach") },
                             { name: "GF_MAX_HOR_DIST", label: qsTr("Max Radius") },
                             { name: "GF_MAX_VER_DIST", label: qsTr("Max Altitude") }]
            }
            PX4ParameterList {
                controller: controller
                title: qsTr("Return To Launch Settings")
                parameters: [{ name: "RTL_RETURN_ALT", label: qsTr("Climb to altitude of") },
                             { name: "RTL_DESCEND_ALT", label: qsTr("Loiter altitude") },
                             { name: "RTL_LAND_DELAY", label: qsTr("Land delay") }]
            }
            PX4ParameterList {
                controller: controller
                title: qsTr("Land Mode Settings")
                parameters: [{ name: "MPC_LAND_SPEED", label: qsTr("Landing Descent Rate") },
                             { name: "COM_DISARM_LAND", label: qsTr("Disarm After") }]
            }
            PX4ParameterList {
                controller: controller
                title: qsTr("Other Settings")
                parameters: [{ name: "CP_DIST", label: qsTr("Minimum Distance") },
                             { name: "SDLOG_MODE", label: qsTr("Logging") }]
            }
        }
    }
}

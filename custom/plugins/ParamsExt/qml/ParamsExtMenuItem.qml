import QtQuick
import QtQuick.Controls

// A reset entry of the parameter editor's "Tools" menu; the one to the vehicle's configuration defaults is
// hidden for ArduPilot vehicles.
MenuItem {
    id: item

    /// The page's ParamsExtResetDialogs.
    property var dialogs: null
    /// 1: to the firmware's defaults, 2: to the vehicle's configuration defaults.
    property int resetType: 1

    visible: resetType === 1 || (dialogs !== null && dialogs.vehicleConfigResetVisible)
    height: visible ? implicitHeight : 0
    text: resetType === 1 ? qsTr("Reset all to firmware's defaults") : qsTr("Reset to vehicle's configuration defaults")
    onTriggered: resetType === 1 ? dialogs.openResetToDefaults() : dialogs.openResetToVehicleConfig()
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

// The parameter editor's two reset commands and its parameter file filters: with the edition's reset, the
// vehicle's settings document on its SD card is cleared before the parameters are reset; without it, the
// core controller resets them.
Item {
    id: root
    objectName: "paramsExtResetDialogs"

    /// The page's ParameterEditorController.
    property var controller: null
    property var vehicle: null
    readonly property var ext: typeof ParamsExt !== "undefined" ? ParamsExt : null
    /// ArduPilot vehicles have no configuration defaults to reset to.
    readonly property bool vehicleConfigResetVisible: !vehicle || !vehicle.apmFirmware

    // ParamsExt.ParamResetType
    readonly property int resetAllToDefault: 1
    readonly property int resetAllToVehicleConfig: 2

    /// The file dialogs' name filters for parameter files of this extension.
    function fileFilters(extension) {
        var files = ext ? qsTr("Parameter Files (*.%1%2)").arg(extension).arg(";*.parm;*.param")
                        : qsTr("Parameter Files (*.%1)").arg(extension)
        return [files, qsTr("All Files (*)")]
    }
    function openResetToDefaults() { resetDialog.open() }
    function openResetToVehicleConfig() { vehicleConfigDialog.open() }
    function reset(type) {
        if (ext) {
            ext.resetParams(vehicle, type)
        } else if (controller) {
            if (type === resetAllToDefault) {
                controller.resetAllToDefaults()
            } else {
                controller.resetAllToVehicleConfiguration()
            }
        }
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    component ResetDialog: Dialog {
        id: dialog
        property string text: ""
        property int resetType: 0
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Reset All")
        width: Math.min(parent ? parent.width * 0.9 : 600, ScreenTools.defaultFontPixelWidth * 60)
        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: dialog.text
            color: zvtPal.text
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            Button { objectName: dialog.objectName + "Cancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: dialog.objectName + "Reset"; text: qsTr("Reset"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: root.reset(resetType)
    }

    ResetDialog {
        id: resetDialog
        objectName: "paramsExtResetDialog"
        resetType: root.resetAllToDefault
        text: qsTr("Select Reset to reset all parameters to their defaults.\n\nNote that this will also completely reset everything, including UAVCAN nodes, all vehicle settings, setup and calibrations.")
    }

    ResetDialog {
        id: vehicleConfigDialog
        objectName: "paramsExtVehicleConfigDialog"
        resetType: root.resetAllToVehicleConfig
        text: qsTr("Select Reset to reset all parameters to the vehicle's configuration defaults.")
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

import "../../FactControls"

// The mount parameters of one instance ("MNT#_..."), and its camera trigger type; a reboot is asked for while
// the firmware has not created them.
ColumnLayout {
    id: root
    property int instance: 1
    property var controller: null

    readonly property string prefix: "MNT" + instance + "_"
    readonly property bool hasParams: controller && controller.parameterExists(-1, prefix + "DEFLT_MODE")
    readonly property string cameraTrigger: controller && controller.parameterExists(-1, "CAM" + instance + "_TYPE")
                                            ? "CAM" + instance + "_TYPE" : "CAM" + instance + "_TRIGG_TYPE"
    readonly property var names: {
        var list = [prefix + "TYPE"]
        if (hasParams) {
            var rest = ["DEFLT_MODE", "OPTIONS", "NEUTRAL_X", "NEUTRAL_Y", "NEUTRAL_Z", "RETRACT_X", "RETRACT_Y",
                        "RETRACT_Z", "PITCH_MIN", "PITCH_MAX", "ROLL_MIN", "ROLL_MAX", "YAW_MIN", "YAW_MAX",
                        "RC_RATE", "LEAD_PTCH", "LEAD_RLL"]
            for (var i = 0; i < rest.length; i++) {
                list.push(prefix + rest[i])
            }
            list.push(cameraTrigger)
        }
        return list
    }

    Label {
        visible: !root.hasParams
        text: qsTr("Reboot the vehicle to show the gimbal parameters.")
    }
    Repeater {
        model: root.names
        RowLayout {
            readonly property var paramFact: root.controller && root.controller.parameterExists(-1, modelData)
                                             ? root.controller.getParameterFact(-1, modelData, false) : null
            visible: paramFact !== null
            Label { textFormat: Text.PlainText; text: modelData; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 18 }
            FactEditor { fact: paramFact }
        }
    }
}

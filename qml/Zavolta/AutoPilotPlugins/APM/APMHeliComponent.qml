import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"

// The helicopter page: the "H_" parameters, the stabilised collective curve and the servo functions.
Flickable {
    id: root
    objectName: "apmHeliSetup"
    property var vehicleComponent: null
    contentHeight: column.height
    clip: true

    FactPanelController { id: controller }

    readonly property var names: {
        var list = ["H_SWASH_TYPE", "H_COL_MIN", "H_COL_MID", "H_COL_MAX", "H_RSC_MODE", "H_RSC_SETPOINT",
                    "H_RSC_RAMP_TIME", "H_RSC_RUNUP_TIME", "H_TAIL_TYPE", "H_FLYBAR_MODE",
                    "IM_STB_COL_1", "IM_STB_COL_2", "IM_STB_COL_3", "IM_STB_COL_4"]
        for (var n = 1; n <= 16; n++) {
            list.push("SERVO" + n + "_FUNCTION")
        }
        return list
    }

    ColumnLayout {
        id: column
        width: root.width
        spacing: ScreenTools.defaultFontPixelHeight / 4
        Repeater {
            model: root.names
            RowLayout {
                readonly property var paramFact: controller.parameterExists(-1, modelData)
                                                 ? controller.getParameterFact(-1, modelData, false) : null
                visible: paramFact !== null
                Label { textFormat: Text.PlainText; text: modelData; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20 }
                FactEditor { fact: paramFact }
            }
        }
    }
}

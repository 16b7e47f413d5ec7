import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The fly view's own MAVLink actions: one button per action of the file the settings name, while a vehicle is
// active; a press sends the action's command to the active vehicle. A column, not a layout: it hangs below the
// guided bar, and a layout moved while its buttons go (a new actions file) would lay out buttons already deleted.
Column {
    id: root
    objectName: "mavlinkActions"

    property var vehicle: null
    readonly property var _settings: Zavolta.settingsManager ? Zavolta.settingsManager.mavlinkActionsSettings : null
    readonly property alias actionCount: actionsRepeater.count

    visible: vehicle !== null && actionCount > 0 && !vehicle.vehicleLinkManager.primaryLinkIsLogReplay
    // As wide as the widest button.
    width: {
        var widest = 0
        for (var i = 0; i < actionsRepeater.count; i++) {
            var button = actionsRepeater.itemAt(i)
            if (button) {
                widest = Math.max(widest, button.implicitWidth)
            }
        }
        return widest
    }
    spacing: ScreenTools.defaultFontPixelHeight / 4

    MavlinkActionManager {
        id: manager
        actionFileNameFact: root._settings ? root._settings.flyViewActionsFile : null
    }

    Repeater {
        id: actionsRepeater
        model: manager.actions
        delegate: PlainButton {
            id: actionButton
            required property MavlinkAction object
            required property int index
            objectName: "mavlinkAction_" + index
            width: root.width
            text: object.label
            ToolTip {
                id: descriptionTip
                visible: actionButton.hovered && text !== ""
                text: actionButton.object.description
                contentItem: Label { text: descriptionTip.text; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: descriptionTip.palette.toolTipText }
            }
            onClicked: object.sendTo(root.vehicle)
        }
    }
}

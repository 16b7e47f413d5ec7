import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// Which ground station controls the vehicle, once the vehicle tells it; the panel asks for control (letting
// other stations take over without asking while the fly-view setting says so). Another station's request is
// answered by the operator.
ToolbarIndicator {
    id: root
    objectName: "gcsControlIndicator"

    property var vehicle: null

    readonly property var _settings: Zavolta.settingsManager
    readonly property var _flyViewSettings: _settings ? _settings.flyViewSettings : null
    readonly property int ownSystemId: _settings ? _settings.mavlinkSettings.gcsMavlinkSystemID.rawValue : 255
    readonly property bool inControl: vehicle !== null && vehicle.sysidInControl === ownSystemId
    /// Another station's request, while the operator has not answered it: its system id, or 0.
    property int requestingSystemId: 0

    visible: vehicle !== null && vehicle.firstControlStatusReceived && !vehicle.vehicleLinkManager.primaryLinkIsLogReplay
    text: !vehicle || vehicle.sysidInControl === 0 ? qsTr("No control")
          : (inControl ? qsTr("In control") : qsTr("GCS %1 in control").arg(vehicle.sysidInControl))
    textColor: inControl ? zvtPal.colorGreen : zvtPal.colorOrange

    function requestControl() {
        vehicle.requestOperatorControl(_flyViewSettings.requestControlAllowTakeover.rawValue === true,
                                       _flyViewSettings.requestControlTimeout.rawValue)
        closePanel()
    }

    Connections {
        target: root.vehicle
        function onRequestOperatorControlReceived(sysIdRequestingControl, allowTakeover, requestTimeoutSecs) {
            root.requestingSystemId = sysIdRequestingControl
            requestPrompt.open()
        }
    }

    panel: Component {
        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight / 4
            Label {
                textFormat: Text.PlainText
                color: zvtPal.text
                text: root.inControl ? qsTr("This station controls the vehicle.")
                      : (root.vehicle && root.vehicle.gcsControlStatusFlags_TakeoverAllowed
                         ? qsTr("The station in control lets others take over.")
                         : qsTr("The station in control asks before handing over."))
            }
            CheckBox {
                objectName: "gcsAllowTakeover"
                text: qsTr("Let other stations take over without asking")
                checked: root._flyViewSettings && root._flyViewSettings.requestControlAllowTakeover.rawValue === true
                onClicked: root._flyViewSettings.requestControlAllowTakeover.rawValue = checked
            }
            Button {
                objectName: "gcsRequestControl"
                visible: !root.inControl
                enabled: root.vehicle && root.vehicle.sendControlRequestAllowed
                text: qsTr("Request control")
                onClicked: root.requestControl()
            }
        }
    }

    Dialog {
        id: requestPrompt
        objectName: "gcsControlRequestPrompt"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Control request")
        standardButtons: Dialog.Yes | Dialog.No
        width: ScreenTools.defaultFontPixelWidth * 56
        Label {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("GCS %1 asks for control of the vehicle. Hand it over?").arg(root.requestingSystemId)
        }
        // Handed over: this station lets the other take over, and takes control back if it has not after a while.
        onAccepted: {
            root.vehicle.requestOperatorControl(true)
            root.vehicle.startTimerRevertAllowTakeover()
        }
    }

    ZvtPalette { id: zvtPal }
}

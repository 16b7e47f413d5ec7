import QtQuick
import QtQuick.Controls

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

// The plan view's "Alt Corrector" button: opens the corrector's dialog; while a correction runs, a busy pop-up
// that the user cannot close covers the view.
Item {
    id: root
    objectName: "altitudeCorrectorIndicator"

    property var planMasterController: null
    readonly property var corrector: typeof AltitudeCorrector !== "undefined" && AltitudeCorrector
                                     ? AltitudeCorrector.missionAltitudeCorrector : null
    readonly property bool running: corrector !== null && corrector.running

    visible: corrector !== null
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    onRunningChanged: running ? busyPopup.open() : busyPopup.close()

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    RoundButton {
        id: button
        objectName: "altitudeCorrectorButton"
        width: ScreenTools.defaultFontPixelHeight * 3
        height: width
        icon.source: "qrc:/Plugins/AltitudeCorrector/img/altcorrector.svg"
        icon.color: zvtPal.buttonText
        ToolTip.visible: hovered
        ToolTip.text: qsTr("Alt Corrector")
        onClicked: {
            if (!root.running) {
                correctorDialog.open()
            }
        }
    }

    AltitudeCorrectorDialog {
        id: correctorDialog
        parent: Overlay.overlay
        planMasterController: root.planMasterController
    }

    Popup {
        id: busyPopup
        objectName: "altitudeCorrectorBusy"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        padding: ScreenTools.defaultFontPixelWidth * 2
        background: Rectangle {
            color: zvtPal.window
            radius: width / 2
        }
        contentItem: Column {
            spacing: ScreenTools.defaultFontPixelHeight / 2
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: busyPopup.visible }
            Label { text: qsTr("Altitude correction in progress"); color: zvtPal.text }
        }
    }
}

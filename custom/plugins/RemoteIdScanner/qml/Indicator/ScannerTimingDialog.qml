import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// When the scanner starts and stops; each choice is written at once.
Dialog {
    id: root
    objectName: "ridTimingDialog"
    property var settings: null
    title: qsTr("Scanner timing")
    modal: true
    standardButtons: Dialog.Close
    parent: Overlay.overlay
    anchors.centerIn: parent

    readonly property int startTiming: settings ? settings.startTiming : -1
    readonly property int stopTiming: settings ? settings.stopTiming : -1

    component TimingChoice: RadioButton {
        property int timing
        property bool forStart: true
        readonly property bool chosen: (forStart ? root.startTiming : root.stopTiming) === timing
        // The setting decides what is checked, not the press.
        autoExclusive: false
        checked: chosen
        onClicked: {
            if (root.settings) {
                if (forStart) {
                    root.settings.startTiming = timing
                } else {
                    root.settings.stopTiming = timing
                }
            }
            checked = Qt.binding(function() { return chosen })
        }
    }

    ColumnLayout {
        spacing: ScreenTools.defaultFontPixelHeight / 3

        Label { text: qsTr("Start scanner timing"); font.bold: true }
        TimingChoice {
            objectName: "ridStartTimingApp"
            text: qsTr("When open Mrv")
            timing: RemoteIdScannerSettings.ScannerTiming_StartApp
        }
        TimingChoice {
            objectName: "ridStartTimingView"
            text: qsTr("When entering the view")
            timing: RemoteIdScannerSettings.ScannerTiming_EnterView
        }
        TimingChoice {
            objectName: "ridStartTimingManual"
            text: qsTr("Manual open")
            timing: RemoteIdScannerSettings.ScannerTiming_Manual
        }

        Label { text: qsTr("Stop scanner timing"); font.bold: true }
        TimingChoice {
            objectName: "ridStopTimingView"
            forStart: false
            text: qsTr("When exiting the view")
            timing: RemoteIdScannerSettings.ScannerTiming_ExitView
        }
        TimingChoice {
            objectName: "ridStopTimingManual"
            forStart: false
            text: qsTr("Manual stop")
            timing: RemoteIdScannerSettings.ScannerTiming_Manual
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0

// The RTK base station's status while it runs: survey-in or streaming, its facts, and "Current Base Position",
// which copies the surveyed position into the fixed base position settings.
ColumnLayout {
    id: root
    objectName: "rtkStatus"

    readonly property var rtk: Zavolta.gpsRtk
    readonly property bool rtkConnected: rtk !== null && rtk.connected.rawValue
    readonly property var rtkSettings: Zavolta.settingsManager ? Zavolta.settingsManager.rtkSettings : null

    visible: rtkConnected

    ZvtPalette { id: zvtPal }

    Label {
        textFormat: Text.PlainText
        objectName: "rtkState"
        text: root.rtkConnected && root.rtk.active.rawValue ? qsTr("Survey-in Active") : qsTr("RTK Streaming")
        font.bold: true
        color: zvtPal.text
    }
    GridLayout {
        columns: 2
        Label { text: qsTr("Satellites"); color: zvtPal.text }
        Label { textFormat: Text.PlainText; objectName: "rtkSatellites"; text: root.rtk ? root.rtk.numSatellites.valueString : ""; color: zvtPal.text }
        Label { text: qsTr("Duration"); color: zvtPal.text }
        Label {
            textFormat: Text.PlainText
            objectName: "rtkDuration"
            text: root.rtk ? root.rtk.currentDuration.valueString + " " + root.rtk.currentDuration.units : ""
            color: zvtPal.text
        }
        Label {
            visible: root.rtk && root.rtk.currentAccuracy.rawValue > 0
            text: qsTr("Accuracy")
            color: zvtPal.text
        }
        Label {
            textFormat: Text.PlainText
            objectName: "rtkAccuracy"
            visible: root.rtk && root.rtk.currentAccuracy.rawValue > 0
            text: root.rtk ? root.rtk.currentAccuracy.valueString + " " + root.rtk.currentAccuracy.units : ""
            color: zvtPal.text
        }
        Label { text: qsTr("GNSS"); color: zvtPal.text }
        Label { textFormat: Text.PlainText; objectName: "rtkGnss"; text: root.rtk ? root.rtk.gnss.valueString : ""; color: zvtPal.text }
        Label { text: qsTr("Bandwidth"); color: zvtPal.text }
        Label {
            textFormat: Text.PlainText
            objectName: "rtkBandwidth"
            text: root.rtk ? root.rtk.bandwidth.valueString + " " + root.rtk.bandwidth.units : ""
            color: zvtPal.text
        }
    }
    Button {
        objectName: "currentBasePositionButton"
        text: qsTr("Current Base Position")
        enabled: root.rtk !== null && root.rtk.valid.rawValue && root.rtkSettings !== null
        onClicked: {
            root.rtkSettings.fixedBasePositionLatitude.rawValue = root.rtk.currentLatitude.rawValue
            root.rtkSettings.fixedBasePositionLongitude.rawValue = root.rtk.currentLongitude.rawValue
            root.rtkSettings.fixedBasePositionAltitude.rawValue = root.rtk.currentAltitude.rawValue
            root.rtkSettings.fixedBasePositionAccuracy.rawValue = root.rtk.currentAccuracy.rawValue
        }
    }
}

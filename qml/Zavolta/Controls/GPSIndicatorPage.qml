import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The GPS panel: the vehicle's receiver when there is one, and the RTK base station while it runs.
ColumnLayout {
    id: root
    objectName: "gpsIndicatorPage"
    spacing: ScreenTools.defaultFontPixelHeight / 2

    /// The vehicle's GPS facts, or null.
    property var gps: null
    readonly property var rtk: Zavolta.gpsRtk
    readonly property bool rtkConnected: rtk !== null && rtk.connected.rawValue
    readonly property var rtkSettings: Zavolta.settingsManager ? Zavolta.settingsManager.rtkSettings : null

    ZvtPalette { id: zvtPal }

    GridLayout {
        visible: root.gps !== null
        columns: 2
        Label { text: qsTr("Satellites"); color: zvtPal.text }
        Label { text: root.gps ? root.gps.count.valueString : ""; color: zvtPal.text }
        Label { text: qsTr("Fix"); color: zvtPal.text }
        Label { text: root.gps ? root.gps.lock.enumOrValueString : ""; color: zvtPal.text }
        Label { text: qsTr("HDOP"); color: zvtPal.text }
        Label { text: root.gps ? root.gps.hdop.valueString : ""; color: zvtPal.text }
    }

    ColumnLayout {
        objectName: "rtkStatus"
        visible: root.rtkConnected

        Label {
            objectName: "rtkState"
            text: root.rtkConnected && root.rtk.active.rawValue ? qsTr("Survey-in Active") : qsTr("RTK Streaming")
            font.bold: true
            color: zvtPal.text
        }
        GridLayout {
            columns: 2
            Label { text: qsTr("Satellites"); color: zvtPal.text }
            Label { objectName: "rtkSatellites"; text: root.rtk ? root.rtk.numSatellites.valueString : ""; color: zvtPal.text }
            Label { text: qsTr("Duration"); color: zvtPal.text }
            Label {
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
                objectName: "rtkAccuracy"
                visible: root.rtk && root.rtk.currentAccuracy.rawValue > 0
                text: root.rtk ? root.rtk.currentAccuracy.valueString + " " + root.rtk.currentAccuracy.units : ""
                color: zvtPal.text
            }
            Label { text: qsTr("GNSS"); color: zvtPal.text }
            Label { objectName: "rtkGnss"; text: root.rtk ? root.rtk.gnss.valueString : ""; color: zvtPal.text }
            Label { text: qsTr("Bandwidth"); color: zvtPal.text }
            Label {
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
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// ② The connection guide: the wiring of each chosen receiver; for two CAN receivers the node ids the autopilot
// detects while they are plugged in one after the other, then "Ok" writes the configuration.
ColumnLayout {
    id: root

    property var page: null
    readonly property bool writable: !page.guideReadOnly
    readonly property bool twoCAN: page.row1 !== null && page.row2 !== null && page.row1.isCAN && page.row2.isCAN
    readonly property bool listening: visible && writable && twoCAN
    readonly property alias listener1: listener1
    readonly property alias listener2: listener2

    ZvtPalette { id: zvtPal }

    GPSCANListener {
        id: listener1
        index: 1
        onNodeIDChanged: {
            if (nodeID !== 0 && root.listening) {
                stop(root.page.vehicle)
                listener2.start(root.page.vehicle)
            }
        }
    }
    GPSCANListener { id: listener2; index: 2 }

    function _follow() {
        if (listening) {
            if (!listener1.running && listener1.nodeID === 0) {
                listener1.start(page.vehicle)
                if (listener1.nodeID !== 0) {
                    listener1.stop(page.vehicle)
                    listener2.start(page.vehicle)
                }
            }
        } else {
            listener1.stop(page.vehicle)
            listener2.stop(page.vehicle)
        }
    }
    onListeningChanged: _follow()

    RowLayout {
        Layout.fillWidth: true
        Button {
            objectName: "gpsGuidePrev"
            text: qsTr("Prev")
            visible: root.page.guideFromSelection
            enabled: !root.page.running
            onClicked: root.page.backToSelection(true)
        }
        Label { text: qsTr("② Product Connection"); color: zvtPal.text; font.bold: true }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "gpsGuideTarnLink"
            text: qsTr("③LED/Buzzer/Safety")
            flat: true
            visible: root.page.containsTarn
            enabled: root.page.configured && !root.page.editMode
            onClicked: root.page.openLed(true)
        }
    }
    Label {
        visible: root.writable
        text: qsTr("Please connect the positioning module to the smart controller as shown in the diagram, then click the &quot;OK&quot; button. The system will automatically write the parameters.")
        textFormat: Text.StyledText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        color: zvtPal.text
    }
    RowLayout {
        spacing: ScreenTools.defaultFontPixelWidth * 2
        GPSConnectionExample {
            objectName: "gpsConnection1"
            visible: root.page.row1 !== null
            gpsItem: root.page.row1
        }
        Item {
            visible: root.page.row2 !== null
            implicitWidth: example2.implicitWidth
            implicitHeight: example2.implicitHeight
            GPSConnectionExample {
                id: example2
                objectName: "gpsConnection2"
                anchors.fill: parent
                gpsItem: root.page.row2
            }
            // Slot 2 waits until slot 1's receiver has been found.
            Rectangle {
                objectName: "gpsConnection2Cover"
                anchors.fill: parent
                color: "#aa222222"
                visible: root.listening && listener1.nodeID === 0
            }
        }
    }
    Button {
        objectName: "gpsGuideOk"
        text: qsTr("Ok")
        visible: root.writable
        enabled: !root.page.running && (!root.twoCAN || (listener1.nodeID !== 0 && listener2.nodeID !== 0))
        onClicked: root.page.confirmGuide(listener1.nodeID, listener2.nodeID)
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// ① The selection view: both slots' receivers, the dual-antenna block and the main button; while configured
// and not in edit mode the content cannot be changed until "Edit" is pressed.
ColumnLayout {
    id: root

    property var page: null
    readonly property alias selector1: selector1
    readonly property alias selector2: selector2
    readonly property alias dualAntenna: dualAntenna
    readonly property bool dualShown: dualAntenna.visible

    ZvtPalette { id: zvtPal }

    RowLayout {
        Layout.fillWidth: true
        Label { text: qsTr("① Selection and Configuration"); color: zvtPal.text; font.bold: true }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "gpsConnectionLink"
            text: qsTr("② Connection")
            flat: true
            enabled: root.page.configured && !root.page.editMode
            onClicked: root.page.openGuide(true)
        }
        Button {
            objectName: "gpsTarnLink"
            text: qsTr("③LED/Buzzer/Safety")
            flat: true
            onClicked: root.page.openLed(true)
        }
    }
    Label {
        visible: root.page.editMode
        text: qsTr("Please select the positioning module and set the parameters.")
        color: zvtPal.text
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: content.implicitHeight
        implicitWidth: content.implicitWidth

        ColumnLayout {
            id: content
            width: parent.width
            enabled: !root.page.configured || root.page.editMode

            GPSSelector {
                id: selector1
                objectName: "gpsSelector1"
                slot: 1
                gps: root.page.gps1
                gpsSettings: root.page.gpsSettings
                choice: root.page.choice1
                otherRow: selector2.slotOn ? selector2.chosenRow : null
                editMode: root.page.editMode
                running: root.page.running
                onChosen: function (index) { root.page.choice1 = index }
            }
            GPSSelector {
                id: selector2
                objectName: "gpsSelector2"
                slot: 2
                switchable: true
                gps: root.page.gps2
                gpsSettings: root.page.gpsSettings
                choice: root.page.choice2
                otherRow: selector1.chosenRow
                editMode: root.page.editMode
                running: root.page.running
                onChosen: function (index) { root.page.choice2 = index }
            }
            GPSDualAntenna {
                id: dualAntenna
                objectName: "gpsDualAntenna"
                gpsSettings: root.page.gpsSettings
                row1: selector1.chosenRow
                running: root.page.running
                changed: root.page.choiceChanged
                visible: selector1.chosenRow !== null && selector2.chosenRow !== null
                         && selector1.chosenRow.isDualAntennaSupported && selector2.chosenRow.isDualAntennaSupported
            }
            Button {
                objectName: "gpsMainButton"
                text: root.page.choiceChanged ? qsTr("Next") : qsTr("Ok")
                visible: !root.page.configured || root.page.editMode
                enabled: !root.page.running && !root.page.conflicting && root.page.hasRow
                onClicked: root.page.confirmSelection()
            }
        }
        // Configured and not editing: a click only explains what to do.
        MouseArea {
            objectName: "gpsLockedContent"
            anchors.fill: content
            visible: root.page.configured && !root.page.editMode
            onClicked: root.page.showUnmodifiable()
        }
        Button {
            objectName: "gpsEditButton"
            anchors.right: parent.right
            anchors.top: parent.top
            text: qsTr("Edit")
            visible: root.page.configured && !root.page.editMode
            onClicked: root.page.editRequested = true
        }
    }
}

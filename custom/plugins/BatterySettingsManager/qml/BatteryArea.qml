import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The drop area of one battery: the active module's picture and name, or the neutral picture while none (or the
// Other row) is chosen; dropping a module tile configures the battery for it.
Rectangle {
    id: area
    objectName: "batteryDropArea" + panelNumber

    property int panelNumber: 1
    property var manager: null
    readonly property var modules: manager ? manager.supportedBatteryList : null
    readonly property int activeIndex: manager ? manager.activeIndex : -1
    readonly property bool moduleShown: modules !== null && activeIndex >= 0 && activeIndex <= modules.count - 2
    readonly property var activeModule: moduleShown ? modules.get(activeIndex) : null

    implicitWidth: ScreenTools.defaultFontPixelWidth * 36
    implicitHeight: column.implicitHeight + ScreenTools.defaultFontPixelHeight * 2
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: dropArea.containsDrag ? Qt.rgba(zvtPal.buttonHighlight.r, zvtPal.buttonHighlight.g, zvtPal.buttonHighlight.b, 0.25)
                                 : "transparent"
    border.color: Qt.rgba(zvtPal.text.r, zvtPal.text.g, zvtPal.text.b, 0.4)
    border.width: 1

    ZvtPalette { id: zvtPal; colorGroupEnabled: area.enabled }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Image {
            objectName: "batteryActiveImage" + area.panelNumber
            Layout.alignment: Qt.AlignHCenter
            visible: area.moduleShown
            source: area.activeModule ? area.activeModule.image : ""
            sourceSize.width: ScreenTools.defaultFontPixelWidth * 14
            fillMode: Image.PreserveAspectFit
        }
        Label {
            textFormat: Text.PlainText
            objectName: "batteryActiveName" + area.panelNumber
            Layout.alignment: Qt.AlignHCenter
            visible: area.moduleShown
            text: area.activeModule ? area.activeModule.name : ""
            color: zvtPal.text
            font.bold: true
        }
        BatteryUnselect {
            Layout.alignment: Qt.AlignHCenter
            visible: !area.moduleShown
        }
        Label {
            objectName: "batteryOtherLink" + area.panelNumber
            Layout.alignment: Qt.AlignHCenter
            text: "<a href=\"other\">" + qsTr("Other power module") + "</a>"
            textFormat: Text.RichText
            color: zvtPal.text
            onLinkActivated: area.manager.setCustomBattery()
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: Qt.PointingHandCursor
            }
        }
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        keys: ["power_sensor"]
        onDropped: (drop) => {
            var index = drop.source ? drop.source.index : -1
            if (area.modules && index >= 0 && index < area.modules.count) {
                area.manager.setBattery(area.modules.get(index))
                drop.accept()
            }
        }
    }
}

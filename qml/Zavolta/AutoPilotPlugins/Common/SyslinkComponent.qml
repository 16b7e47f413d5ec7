import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

// The Syslink radio page: channel, address and data rate of the radio link.
Item {
    id: root
    objectName: "syslinkSetup"
    property var vehicleComponent: null

    SyslinkComponentController { id: controller }

    ColumnLayout {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label { text: qsTr("Radio Settings"); font.bold: true }
        GridLayout {
            columns: 3
            columnSpacing: ScreenTools.defaultFontPixelWidth * 2
            Label { text: qsTr("Channel") }
            TextField {
                objectName: "syslinkChannel"
                text: controller.radioChannel
                validator: IntValidator { bottom: 0; top: 125 }
                onEditingFinished: controller.radioChannel = parseInt(text)
            }
            Label { text: qsTr("Channel can be between 0 and 125") }
            Label { text: qsTr("Address") }
            TextField {
                objectName: "syslinkAddress"
                text: controller.radioAddress
                maximumLength: 10
                validator: RegularExpressionValidator { regularExpression: /[0-9a-fA-F]{0,10}/ }
                onEditingFinished: controller.radioAddress = text
            }
            Label { text: qsTr("Address in hex. Default is E7E7E7E7E7.") }
            Label { text: qsTr("Data Rate") }
            ComboBox {
                objectName: "syslinkRate"
                model: controller.radioRates
                currentIndex: controller.radioRate
                onActivated: function (index) { controller.radioRate = index }
            }
            Item { width: 1; height: 1 }
        }
        Button { text: qsTr("Restore Defaults"); onClicked: controller.resetDefaults() }
    }
}

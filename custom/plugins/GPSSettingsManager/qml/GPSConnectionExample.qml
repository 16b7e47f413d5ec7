import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One slot's wiring: the receiver's tile, where to connect it, and its wiring picture in the text colour.
ColumnLayout {
    id: root

    property var gpsItem: null
    readonly property string note: !gpsItem ? ""
                                   : gpsItem.isCAN ? qsTr("Note: \nPlease connect to the CAN1 or CAN2 interface.")
                                   : gpsItem.name.indexOf("UART4") >= 0 ? qsTr("Note: \nPlease connect to the UART4 or GPS2 interface.")
                                   : qsTr("Note: \nPlease connect to the GPS & SAFETY interface.")

    ZvtPalette { id: zvtPal }

    RowLayout {
        Image {
            objectName: "gpsReceiverPicture"
            source: root.gpsItem && root.gpsItem.image !== "" ? root.gpsItem.image : ""
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 8
            Layout.preferredHeight: Layout.preferredWidth
            fillMode: Image.PreserveAspectFit
        }
        Label { textFormat: Text.PlainText; text: root.gpsItem ? root.gpsItem.name : ""; color: zvtPal.text }
    }
    Label { textFormat: Text.PlainText; objectName: "gpsConnectionNote"; text: root.note; color: zvtPal.text }
    Item {
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
        Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 12
        Image {
            id: wiring
            objectName: "gpsWiringPicture"
            anchors.fill: parent
            sourceSize.width: width
            sourceSize.height: height
            source: root.gpsItem && root.gpsItem.wiringDiagram !== "" ? root.gpsItem.wiringDiagram : ""
            fillMode: Image.PreserveAspectFit
            visible: false
        }
        // The picture tinted with the text colour.
        ColorOverlay {
            objectName: "gpsWiringDiagram"
            anchors.fill: wiring
            source: wiring
            color: zvtPal.text
        }
    }
}

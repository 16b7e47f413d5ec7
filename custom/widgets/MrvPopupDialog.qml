import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0

import "qrc:/qml/Zavolta/Controls"

// The edition's modal pop-up page: a title, the page's content and a Close button. It is made for one use and
// destroyed once closed; the page emits passed when its check is done. It is opened for the active vehicle, which
// its commands go to also after another became active, and it closes when that vehicle goes.
Popup {
    id: dialog
    objectName: "mrvPopupDialog"

    property string title: ""
    /// The shared context of the checklist that opened the page.
    property var contextObject: null
    default property alias content: body.data
    /// The vehicle the page was opened for; null once it is gone.
    readonly property var vehicle: _question.vehicle
    readonly property VehicleQuestion _question: VehicleQuestion {
        Component.onCompleted: ask(Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null)
        onGone: dialog.close()
    }

    signal passed()

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 12
    onClosed: dialog.destroy()

    ColumnLayout {
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                objectName: "popupTitle"
                Layout.fillWidth: true
                text: dialog._question.named(dialog.title)
                font.bold: true
                font.pixelSize: 18
            }
            Button {
                objectName: "popupClose"
                text: qsTr("Close")
                onClicked: dialog.close()
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 8
        }
    }
}

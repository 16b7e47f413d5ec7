import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The airspeed page's busy pop-up: a turning picture and what is going on.
Popup {
    id: loading
    objectName: "airspeedLoading"
    property string text: ""
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    ColumnLayout {
        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/Plugins/AirspeedManager/img/Loading.png"
            RotationAnimation on rotation { from: 0; to: 360; duration: 1200; loops: Animation.Infinite; running: loading.visible }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "airspeedLoadingText"
            Layout.alignment: Qt.AlignHCenter
            text: loading.text
        }
    }
}

import QtQuick

// The template of a plug-in's screen.
Item {
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label
        text: "Hello from Plugin!"
    }
}

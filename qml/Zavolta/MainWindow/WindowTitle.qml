import QtQml

// The main window's title: the product's name.
QtObject {
    property var vehicle: null
    readonly property string text: Qt.application.name
}

import QtQml

// The edition's window title: the product with its version, and the vehicle being flown.
QtObject {
    property var vehicle: null
    readonly property string text: {
        var title = Qt.application.name + " " + Qt.application.version
        return vehicle ? qsTr("%1 - Vehicle %2").arg(title).arg(vehicle.id) : title
    }
}

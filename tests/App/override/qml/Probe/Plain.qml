import QtQml

QtObject {
    property string origin: "core"
}

import QtQml

QtObject {
    property string origin: "edition"
}

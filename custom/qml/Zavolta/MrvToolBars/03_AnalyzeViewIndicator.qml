import QtQuick

// The analysis tools.
MrvToolBarButton {
    objectName: "viewButton_analyze"
    text: qsTr("Analyze")
    view: "analyze"
}

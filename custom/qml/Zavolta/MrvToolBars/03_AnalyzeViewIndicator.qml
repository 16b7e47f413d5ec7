import QtQuick

// The analysis tools.
MrvToolBarButton {
    objectName: "mrvAnalyzeViewIndicator"
    text: qsTr("Analyze")
    view: "analyze"
}

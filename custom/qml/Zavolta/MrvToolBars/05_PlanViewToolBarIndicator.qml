import QtQuick

// The plan view.
MrvToolBarButton {
    objectName: "viewButton_plan"
    text: qsTr("Plan")
    view: "plan"
}

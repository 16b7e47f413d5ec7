import QtQuick

// The plan view.
MrvToolBarButton {
    objectName: "mrvPlanViewIndicator"
    text: qsTr("Plan")
    view: "plan"
}

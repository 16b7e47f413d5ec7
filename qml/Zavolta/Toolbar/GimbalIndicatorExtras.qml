import QtQuick

// The place in the gimbal indicator's panel for groups an edition adds; none in the core.
Item {
    objectName: "gimbalIndicatorExtras"
    implicitWidth: 0
    implicitHeight: 0
    visible: false
}

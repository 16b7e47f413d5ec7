import QtQuick

// Takes every press, click and wheel turn on the panel it fills, so that none reaches the map below; the
// panel's own controls stand above it and take theirs first.
MouseArea {
    anchors.fill: parent
    acceptedButtons: Qt.AllButtons
    onWheel: function(wheel) { wheel.accepted = true }
}

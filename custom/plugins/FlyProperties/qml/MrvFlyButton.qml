import QtQuick
import QtQuick.Controls

// A wide button with its icon at the left, in the primary colours.
Button {
    id: button
    property string iconSource: ""
    implicitWidth: 220
    icon.source: iconSource
    icon.width: 24
    icon.height: 24
    display: AbstractButton.TextBesideIcon
    highlighted: true
}

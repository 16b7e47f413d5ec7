import QtQuick
import QtQuick.Controls

// A text field on one fact of the camera calculator: shows the fact's value and stores what the user enters
// when the fact accepts it. An altitude mode other than -1 adds its short name after the units.
TextField {
    id: root

    property var fact: null
    property int altitudeMode: -1

    readonly property string _modeText: {
        switch (altitudeMode) {
        case 1: return qsTr("Rel")
        case 2: return qsTr("AMSL")
        case 3: return qsTr("Calc Above Terrain")
        case 4: return qsTr("Terrain Frame")
        default: return ""
        }
    }

    text: fact ? fact.valueString : ""
    placeholderText: fact ? fact.units + (_modeText === "" ? "" : " " + _modeText) : ""
    selectByMouse: true

    onEditingFinished: {
        if (fact && fact.validate(text, false) === "") {
            fact.value = text
        }
        text = Qt.binding(function() { return root.fact ? root.fact.valueString : "" })
    }
}

import QtQuick
import QtQuick.Controls

import Zavolta.ScreenTools 1.0

// A number field: shows value and announces a typed number that differs from it, at once or, with debounce,
// debounceTimeout ms after the last change.
TextField {
    id: input

    property real value: 0
    property real min: 0
    property bool integer: false
    property bool debounce: false
    property int debounceTimeout: 300

    signal numberChanged(real number)

    function _announce() {
        var number = integer ? parseInt(text) : parseFloat(text)
        if (!isNaN(number) && number !== value) {
            numberChanged(number)
        }
    }

    implicitWidth: ScreenTools.defaultFontPixelWidth * 12
    text: value
    validator: integer ? intValidator : doubleValidator
    onTextChanged: {
        if (debounce) {
            debounceTimer.restart()
        } else {
            _announce()
        }
    }

    IntValidator { id: intValidator; bottom: input.min }
    DoubleValidator { id: doubleValidator; bottom: input.min; notation: DoubleValidator.StandardNotation }
    Timer { id: debounceTimer; interval: input.debounceTimeout; onTriggered: input._announce() }
}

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

    /// The number the text holds; NaN when it holds none. The range is checked by whoever takes the value:
    /// a check per keystroke would refuse the first digits of a number in range (1 on the way to 10).
    function number() {
        var trimmed = text.trim()
        if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(trimmed) || (integer && trimmed.indexOf(".") >= 0)) {
            return NaN
        }
        return Number(trimmed)
    }

    function _announce() {
        var parsed = number()
        if (!isNaN(parsed) && parsed >= min && parsed !== value) {
            numberChanged(parsed)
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

    IntValidator { id: intValidator }
    DoubleValidator { id: doubleValidator; notation: DoubleValidator.StandardNotation }
    Timer { id: debounceTimer; interval: input.debounceTimeout; onTriggered: input._announce() }
}

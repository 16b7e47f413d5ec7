import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One tuning row: the title, a slider over the parameter's range and a field with the value, which also takes
// values outside the range. The value is only written by the panel's "Write".
RowLayout {
    id: row
    objectName: "tuningSlider_" + param

    property string title
    /// The parameter's name; fact is null while the vehicle lacks it.
    property string param
    property var fact: null
    /// The range used when the parameter's metadata gives none.
    property real defaultMin: 0
    property real defaultMax: 1
    property real step: 0.01
    /// A choice instead of a slider: [{ text, value }].
    property var choices: []

    readonly property real rangeMin: fact && !fact.minIsDefaultForType ? Number(fact.min) : defaultMin
    readonly property real rangeMax: fact && !fact.maxIsDefaultForType ? Number(fact.max) : defaultMax
    readonly property int decimals: {
        var text = String(step)
        var dot = text.indexOf(".")
        return dot < 0 ? 0 : text.length - dot - 1
    }
    /// The value the row would write.
    property real value: fact ? Number(fact.value) : 0
    readonly property bool outOfRange: value < rangeMin || value > rangeMax

    /// Shows the vehicle's value again.
    function reset() {
        value = fact ? Number(fact.value) : 0
    }

    enabled: fact !== null
    spacing: ScreenTools.defaultFontPixelWidth

    ZvtPalette { id: zvtPal }

    Connections {
        target: row.fact
        function onValueChanged() { row.reset() }
    }

    Label {
        textFormat: Text.PlainText
        text: row.title
        color: zvtPal.text
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
        wrapMode: Text.WordWrap
    }
    Slider {
        objectName: "slider"
        visible: row.choices.length === 0
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
        from: row.rangeMin
        to: row.rangeMax
        stepSize: row.step
        value: row.value
        onMoved: row.value = value
    }
    ComboBox {
        objectName: "choice"
        visible: row.choices.length > 0
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
        model: row.choices.map(function (choice) { return choice.text })
        currentIndex: {
            for (var i = 0; i < row.choices.length; i++) {
                if (row.choices[i].value === Math.round(row.value)) {
                    return i
                }
            }
            return -1
        }
        onActivated: function (index) { row.value = row.choices[index].value }
    }
    TextField {
        objectName: "valueField"
        visible: row.choices.length === 0
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12
        text: row.value.toFixed(row.decimals)
        color: row.outOfRange ? zvtPal.colorRed : zvtPal.text
        validator: DoubleValidator {}
        onEditingFinished: {
            var number = Number(text)
            if (text !== "" && !isNaN(number)) {
                row.value = number
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

// The slider rows of one tuning axis: rows is a list of { title, param, min, max, step, choices? } with the
// parameter names the vehicle's firmware uses; factFor(name) gives a row its parameter.
ColumnLayout {
    id: panel
    objectName: "factSliderPanel"

    property var rows: []
    property var factFor: function (name) { return null }

    spacing: ScreenTools.defaultFontPixelHeight / 4

    /// The rows on screen whose parameter exists.
    function presentRows() {
        var present = []
        for (var i = 0; i < repeater.count; i++) {
            var item = repeater.itemAt(i)
            if (item && item.fact) {
                present.push(item)
            }
        }
        return present
    }

    /// Every row back at the vehicle's value.
    function resetAll() {
        for (var i = 0; i < repeater.count; i++) {
            if (repeater.itemAt(i)) {
                repeater.itemAt(i).reset()
            }
        }
    }

    /// The rows' values by parameter name.
    function currentValues() {
        var values = {}
        var present = presentRows()
        for (var i = 0; i < present.length; i++) {
            values[present[i].param] = present[i].value
        }
        return values
    }

    /// Puts remembered values (by parameter name) back into the rows.
    function restoreValues(values) {
        var present = presentRows()
        for (var i = 0; i < present.length; i++) {
            if (values.hasOwnProperty(present[i].param)) {
                present[i].value = values[present[i].param]
            }
        }
    }

    Repeater {
        id: repeater
        model: panel.rows
        MrvTuningSlider {
            title: modelData.title
            param: modelData.param
            fact: panel.factFor(modelData.param)
            defaultMin: modelData.min
            defaultMax: modelData.max
            step: modelData.step
            choices: modelData.choices ? modelData.choices : []
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// ③ LED, buzzer and safety switch of the chosen Tarn receivers; every switch writes its parameter at once.
ColumnLayout {
    id: root

    property var page: null
    readonly property var rows: [page.row1, page.row2].filter(function (row) { return row !== null })
    readonly property var ledRows: rows.filter(function (row) { return row.hasLed })
    readonly property var buzzRows: rows.filter(function (row) { return row.hasBuzz })
    // Both chosen rows Tarn and exactly one CAN: a pair of switches per row.
    readonly property bool perRow: rows.length === 2 && rows[0].isTarn && rows[1].isTarn && rows[0].isCAN !== rows[1].isCAN
    readonly property var ledFact: page.fact("NTF_LED_TYPES")
    readonly property var buzzFact: page.fact("NTF_BUZZ_TYPES")
    readonly property var volumeFact: page.fact("NTF_BUZZ_VOLUME")
    readonly property var safetyFact: page.fact(page.safetyParameter)
    readonly property var optionFact: page.fact("BRD_SAFETYOPTION")

    function bit(fact, n) { return fact !== null && (Number(fact.rawValue) & (1 << n)) !== 0 }
    function setBit(fact, n, on) {
        if (fact) {
            var value = Number(fact.rawValue)
            fact.rawValue = on ? (value | (1 << n)) : (value & ~(1 << n))
        }
    }
    function ledOn(list) {
        if (list.length === 0) {
            return bit(ledFact, 5) && bit(ledFact, 6)
        }
        return list.some(function (row) { return bit(ledFact, row.isCAN ? 5 : 6) })
    }
    function setLed(list, on) {
        if (list.length === 0) {
            setBit(ledFact, 5, on)
            setBit(ledFact, 6, on)
            return
        }
        list.forEach(function (row) { setBit(ledFact, row.isCAN ? 5 : 6, on) })
    }
    function buzzOn(list) {
        var volume = volumeFact !== null && Number(volumeFact.rawValue) > 0
        if (list.length === 0) {
            return bit(buzzFact, 2) && volume
        }
        return list.some(function (row) { return row.isCAN ? bit(buzzFact, 2) : volume })
    }
    function setBuzz(list, on) {
        var can = list.length === 0 || list.some(function (row) { return row.isCAN })
        var serial = list.length === 0 || list.some(function (row) { return !row.isCAN })
        if (can) {
            setBit(buzzFact, 2, on)
        }
        if (serial && volumeFact) {
            volumeFact.rawValue = on ? 100 : 0
        }
    }

    ZvtPalette { id: zvtPal }

    RowLayout {
        Button { objectName: "tarnReturn"; text: qsTr("Return"); onClicked: root.page.backToSelection(false) }
        Label { text: qsTr("③LED/Buzzer/Safety"); color: zvtPal.text; font.bold: true }
    }
    Label {
        visible: !root.page.ledReadOnly
        text: qsTr("Please enable or disable the LED, buzzer and safety switch as needed.")
        color: zvtPal.text
    }

    Repeater {
        model: root.perRow ? root.rows : [null]
        delegate: RowLayout {
            readonly property var ledList: modelData ? (modelData.hasLed ? [modelData] : []) : root.ledRows
            readonly property var buzzList: modelData ? (modelData.hasBuzz ? [modelData] : []) : root.buzzRows
            readonly property string suffix: modelData ? " (" + modelData.productName + ")" : ""
            Switch {
                objectName: "ledSwitch" + index
                text: qsTr("LED") + parent.suffix
                checked: root.ledOn(parent.ledList)
                onToggled: root.setLed(parent.ledList, checked)
            }
            Switch {
                objectName: "buzzerSwitch" + index
                text: qsTr("Buzzer") + parent.suffix
                checked: root.buzzOn(parent.buzzList)
                onToggled: root.setBuzz(parent.buzzList, checked)
            }
        }
    }
    Switch {
        objectName: "safetySwitch"
        text: qsTr("Safety button")
        visible: root.safetyFact !== null
        checked: root.safetyFact !== null && Number(root.safetyFact.rawValue) === 1
        onToggled: root.safetyFact.rawValue = checked ? 1 : 0
    }
    Label { text: qsTr("Safety option"); color: zvtPal.text; visible: root.optionFact !== null }
    Repeater {
        model: root.optionFact !== null ? [qsTr("ActiveForSafetyDisable"), qsTr("ActiveForSafetyEnable"),
                                           qsTr("ActiveWhenArmed"), qsTr("Force safety on when the aircraft disarms")] : []
        delegate: CheckBox {
            objectName: "safetyOption" + index
            text: modelData
            checked: root.bit(root.optionFact, index)
            onToggled: root.setBit(root.optionFact, index, checked)
        }
    }
}

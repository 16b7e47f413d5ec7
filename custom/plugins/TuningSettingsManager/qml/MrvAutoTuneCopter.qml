import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0
import "qrc:/qml/Zavolta/Controls"

// The AutoTune section of the "Start tune" step: the two harmonic notch filters, the AutoTune axes (and, on a
// multicopter, its switch channel), and transmitter tuning with the live values of the tuned gains. The VTOL
// variant (vtolVariant) tunes with TUNE_CHAN and TUNE_PARAM and has no AutoTune switch channel.
ColumnLayout {
    id: root
    objectName: vtolVariant ? "autoTuneVtol" : "autoTuneCopter"

    property var controller: null
    property var vehicle: null
    property bool vtolVariant: false
    property var factFor: function (name) { return null }
    property var showResult: function (text) {}
    /// Changes whenever the vehicle adds parameters.
    property int parameterRevision: 0

    readonly property int autoTuneOption: 17
    readonly property int transmitterTuningOption: 219
    /// Before firmware 4.6 a multicopter tunes from channel 6 only.
    readonly property bool fixedTuneChannel: !vtolVariant && vehicle !== null && vehicle.versionCompare(4, 6, 0) < 0

    function fact(name) {
        parameterRevision
        return factFor(name)
    }
    function intValue(name, missing) {
        var f = fact(name)
        return f ? Math.round(Number(f.rawValue)) : missing
    }

    /// The channels of the sticks and of the flight mode switch.
    readonly property var reservedChannels: [intValue("RCMAP_ROLL", 1), intValue("RCMAP_PITCH", 2),
                                             intValue("RCMAP_THROTTLE", 3), intValue("RCMAP_YAW", 4),
                                             intValue("FLTMODE_CH", 0)]
    /// Each channel's RC option, 1 to 16 (index 0 unused); null where the channel has none.
    readonly property var channelOptions: {
        var options = [null]
        for (var n = 1; n <= 16; n++) {
            var f = fact("RC" + n + "_OPTION")
            options.push(f ? Math.round(Number(f.value)) : null)
        }
        return options
    }

    /// "None" and the free channels, or those already carrying the option.
    function optionChannels(option) {
        var list = [{ text: qsTr("None"), value: 0 }]
        for (var n = 1; n <= 16; n++) {
            var current = channelOptions[n]
            if (current === null || reservedChannels.indexOf(n) >= 0) {
                continue
            }
            if (current === 0 || current === option) {
                list.push({ text: qsTr("Channel") + " " + n, value: n })
            }
        }
        return list
    }
    function channelWithOption(option) {
        for (var n = 1; n <= 16; n++) {
            if (channelOptions[n] === option) {
                return n
            }
        }
        return 0
    }
    /// Takes the option off every channel, then gives it to the chosen channel (none for 0).
    function chooseOptionChannel(channel, option) {
        for (var n = 1; n <= 16; n++) {
            var f = fact("RC" + n + "_OPTION")
            if (f && Math.round(Number(f.value)) === option) {
                f.rawValue = 0
            }
        }
        if (channel > 0) {
            var chosen = fact("RC" + channel + "_OPTION")
            if (chosen) {
                chosen.rawValue = option
            }
        }
    }
    /// "None" and the free channels for the VTOL tuning channel or selector, without the other one's channel.
    function freeChannels(otherChannel) {
        var list = [{ text: qsTr("None"), value: 0 }]
        for (var n = 1; n <= 16; n++) {
            if (channelOptions[n] === 0 && reservedChannels.indexOf(n) < 0 && n !== otherChannel) {
                list.push({ text: qsTr("Channel") + " " + n, value: n })
            }
        }
        return list
    }
    function indexOfValue(list, value) {
        for (var i = 0; i < list.length; i++) {
            if (list[i].value === value) {
                return i
            }
        }
        return -1
    }

    spacing: ScreenTools.defaultFontPixelHeight / 2

    Component.onCompleted: {
        if (controller) {
            controller.reCalcTuneValues()
            controller.startUpdateTuneValues(true)
        }
    }
    Component.onDestruction: {
        if (controller) {
            controller.startUpdateTuneValues(false)
        }
    }

    ZvtPalette { id: zvtPal }

    Connections {
        target: root.controller
        function onWriteFinished(tag, success) {
            if (tag === "notch_INS_HNTCH_" || tag === "notch_INS_HNTC2_" || tag === "currentValue") {
                root.showResult(success ? qsTr("Write successfully") : qsTr("Write failure,communication lost"))
            }
        }
    }

    component FactField: TextField {
        property var fact: null
        enabled: fact !== null
        text: fact ? fact.valueString : ""
        onEditingFinished: {
            if (fact) {
                fact.value = text
            }
        }
    }

    component NotchFilter: GroupBox {
        id: notch
        property string prefix
        readonly property var enableFact: root.fact(prefix + "ENABLE")
        /// The settings wait for the mode, which the vehicle offers only after a reboot.
        readonly property bool configurable: root.fact(prefix + "MODE") !== null
        readonly property var harmonicsFact: root.fact(prefix + "HMNCS")
        readonly property var optionsFact: root.fact(prefix + "OPTS")
        property int harmonics: harmonicsFact ? Math.round(Number(harmonicsFact.rawValue)) : 0
        property int options: optionsFact ? Math.round(Number(optionsFact.rawValue)) : 0

        function harmonicsText() {
            if (!harmonicsFact) {
                return qsTr("Not exist")
            }
            var positions = []
            for (var bit = 0; bit < 16; bit++) {
                if ((harmonics & (1 << bit)) !== 0) {
                    positions.push(bit + 1)
                }
            }
            var text = positions.join(",")
            return text.length > 12 ? text.substring(0, 12) + "..." : text
        }
        function write() {
            if (!root.controller || !root.controller.linkUp()) {
                root.showResult(qsTr("Write failure,communication lost"))
                return
            }
            var names = []
            var values = []
            var fields = [["MODE", modeCombo.currentIndex], ["ATT", attField.text], ["REF", refField.text],
                          ["BW", bwField.text], ["FREQ", freqField.text], ["HMNCS", harmonics], ["OPTS", options]]
            for (var i = 0; i < fields.length; i++) {
                if (root.fact(prefix + fields[i][0])) {
                    names.push(prefix + fields[i][0])
                    values.push(fields[i][1])
                }
            }
            if (!root.controller.writeParameters("notch_" + prefix, names, values)) {
                root.showResult(qsTr("Write failure,communication lost"))
            }
        }

        objectName: "notch_" + prefix
        visible: enableFact !== null

        ColumnLayout {
            Switch {
                objectName: "notchSwitch"
                checked: notch.enableFact !== null && Number(notch.enableFact.rawValue) > 0
                onToggled: {
                    if (notch.enableFact) {
                        notch.enableFact.rawValue = checked ? 1 : 0
                        root.controller.refreshAllParameters()
                    }
                    checked = Qt.binding(function () {
                        return notch.enableFact !== null && Number(notch.enableFact.rawValue) > 0
                    })
                }
            }
            GridLayout {
                id: settings
                objectName: "notchSettings"
                columns: 2
                enabled: notch.configurable
                visible: notch.enableFact !== null && Number(notch.enableFact.rawValue) > 0

                HoverHandler { id: settingsHover }
                ToolTip.visible: !notch.configurable && settingsHover.hovered
                ToolTip.text: qsTr("Please reboot and then return to this page to continue completing the configuration")

                Label { text: qsTr("Freq tracking mode"); color: zvtPal.text }
                ComboBox {
                    id: modeCombo
                    objectName: "notchMode"
                    model: [qsTr("Fixed"), qsTr("Throttle"), qsTr("RPM Sensor"), qsTr("ESC Telemetry"),
                            qsTr("Dynamic FFT"), qsTr("Second RPM Sensor")]
                    currentIndex: root.fact(notch.prefix + "MODE") ? Math.round(Number(root.fact(notch.prefix + "MODE").rawValue)) : 0
                }
                Label { text: qsTr("Attenuation"); color: zvtPal.text }
                TextField {
                    id: attField
                    objectName: "notchAtt"
                    text: root.fact(notch.prefix + "ATT") ? root.fact(notch.prefix + "ATT").valueString : ""
                }
                Label { text: qsTr("Reference value"); color: zvtPal.text }
                TextField {
                    id: refField
                    objectName: "notchRef"
                    text: root.fact(notch.prefix + "REF") ? Number(root.fact(notch.prefix + "REF").rawValue).toFixed(3) : ""
                }
                Label { text: qsTr("Bandwidth"); color: zvtPal.text }
                TextField {
                    id: bwField
                    objectName: "notchBw"
                    text: root.fact(notch.prefix + "BW") ? root.fact(notch.prefix + "BW").valueString : ""
                }
                Label { text: qsTr("Base frequency"); color: zvtPal.text }
                TextField {
                    id: freqField
                    objectName: "notchFreq"
                    text: root.fact(notch.prefix + "FREQ") ? root.fact(notch.prefix + "FREQ").valueString : ""
                }
                Label { text: qsTr("Harmonics"); color: zvtPal.text }
                RowLayout {
                    Label { textFormat: Text.PlainText; objectName: "notchHarmonics"; text: notch.harmonicsText(); color: zvtPal.text }
                    Button {
                        text: qsTr("Click to modify")
                        enabled: notch.harmonicsFact !== null
                        onClicked: harmonicsPopup.open()
                    }
                }
                Label { text: qsTr("Options"); color: zvtPal.text }
                Flow {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 50
                    Repeater {
                        model: [qsTr("Double notch"), qsTr("Multi-Source"), qsTr("Update at loop rate"),
                                qsTr("EnableOnAllIMUs"), qsTr("Triple notch"), qsTr("Use min freq on RPM source failure")]
                        CheckBox {
                            text: modelData
                            checked: (notch.options & (1 << index)) !== 0
                            onClicked: notch.options = checked ? (notch.options | (1 << index)) : (notch.options & ~(1 << index))
                        }
                    }
                }
                Item { width: 1; height: 1 }
                Button {
                    objectName: "notchWrite"
                    text: qsTr("Write")
                    onClicked: notch.write()
                }
            }
        }

        Popup {
            id: harmonicsPopup
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            GridLayout {
                columns: 4
                Repeater {
                    model: 16
                    CheckBox {
                        text: String(index + 1)
                        checked: (notch.harmonics & (1 << index)) !== 0
                        onClicked: notch.harmonics = checked ? (notch.harmonics | (1 << index)) : (notch.harmonics & ~(1 << index))
                    }
                }
            }
        }
    }

    NotchFilter {
        prefix: "INS_HNTCH_"
        title: qsTr("Harmonic Notch Filter")
        Layout.fillWidth: true
    }
    NotchFilter {
        prefix: "INS_HNTC2_"
        title: qsTr("Harmonic Notch Filter") + "2"
        Layout.fillWidth: true
    }

    GroupBox {
        objectName: "autoTuneBox"
        title: qsTr("AutoTune")
        Layout.fillWidth: true
        ColumnLayout {
            MrvAutoTuneSelectAxisSlider {
                fact: root.vtolVariant && root.fact("Q_AUTOTUNE_AXES") ? root.fact("Q_AUTOTUNE_AXES") : root.fact("AUTOTUNE_AXES")
            }
            RowLayout {
                visible: !root.vtolVariant
                Label { text: qsTr("Channel for AutoTune switch"); color: zvtPal.text }
                ComboBox {
                    id: autoTuneChannel
                    objectName: "autoTuneChannel"
                    readonly property var channels: root.optionChannels(root.autoTuneOption)
                    model: channels.map(function (entry) { return entry.text })
                    currentIndex: root.indexOfValue(channels, root.channelWithOption(root.autoTuneOption))
                    onActivated: function (index) { root.chooseOptionChannel(channels[index].value, root.autoTuneOption) }
                }
            }
        }
    }

    GroupBox {
        objectName: "transmitterTuning"
        title: qsTr("Transmitter tuning") + " (" + qsTr("For advanced users") + ")"
        Layout.fillWidth: true

        // Multicopter: TUNE on channel 6 or a chosen channel, within TUNE_MIN and TUNE_MAX.
        GridLayout {
            visible: !root.vtolVariant
            columns: 2
            readonly property var tuneFact: root.fact("TUNE")
            readonly property var tuneMinFact: root.fact("TUNE_MIN")
            readonly property var tuneMaxFact: root.fact("TUNE_MAX")
            property real range: 0
            /// The first tuned gain's value when the option was chosen.
            property real firstValue: NaN
            readonly property bool channel6Taken: {
                var option = root.channelOptions[6]
                return (option !== null && option > 0) || root.reservedChannels.indexOf(6) >= 0
            }
            id: copterTuning

            function setRange(r) {
                if (!isNaN(firstValue) && r > firstValue) {
                    r = firstValue
                }
                range = r
                if (tuneMinFact && tuneMaxFact) {
                    var centre = (Number(tuneMinFact.rawValue) + Number(tuneMaxFact.rawValue)) / 2
                    tuneMinFact.rawValue = centre - r
                    tuneMaxFact.rawValue = centre + r
                }
            }
            function chooseOption(index) {
                tuneFact.enumIndex = index
                var v = root.controller.getTuneValueFirst(index)
                if (isNaN(v)) {
                    return
                }
                firstValue = v
                if (range > v) {
                    range = v
                }
                if (tuneMinFact && tuneMaxFact) {
                    tuneMinFact.rawValue = v - range
                    tuneMaxFact.rawValue = v + range
                }
            }

            Label { text: qsTr("Channel"); color: zvtPal.text }
            RowLayout {
                Label {
                    objectName: "tuneChannelFixed"
                    visible: root.fixedTuneChannel
                    text: qsTr("Channel") + " 6"
                    color: zvtPal.text
                }
                Label {
                    objectName: "tuneChannel6InUse"
                    visible: root.fixedTuneChannel && copterTuning.channel6Taken
                    text: "?"
                    color: zvtPal.colorRed
                    font.bold: true
                    MouseArea {
                        anchors.fill: parent
                        onClicked: channel6Note.show(qsTr("Channel 6 is already in use. Please change it to 0(Do Nothing)."), 3000)
                    }
                    ToolTip { id: channel6Note; objectName: "tuneChannel6Note" }
                }
                ComboBox {
                    id: tuneChannel
                    objectName: "tuneChannel"
                    visible: !root.fixedTuneChannel
                    readonly property var channels: root.optionChannels(root.transmitterTuningOption)
                    model: channels.map(function (entry) { return entry.text })
                    currentIndex: root.indexOfValue(channels, root.channelWithOption(root.transmitterTuningOption))
                    onActivated: function (index) { root.chooseOptionChannel(channels[index].value, root.transmitterTuningOption) }
                }
            }
            Label { text: qsTr("Channel Option"); color: zvtPal.text }
            PlainComboBox {
                objectName: "tuneOption"
                enabled: copterTuning.tuneFact !== null
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                model: copterTuning.tuneFact ? copterTuning.tuneFact.enumStrings : []
                currentIndex: copterTuning.tuneFact ? copterTuning.tuneFact.enumIndex : -1
                onActivated: function (index) { copterTuning.chooseOption(index) }
            }
            Label { text: qsTr("Adjustment range ±"); color: zvtPal.text }
            TextField {
                objectName: "tuneRange"
                text: "0.0"
                validator: RegularExpressionValidator { regularExpression: /^\d{0,3}(\.\d{0,3})?$/ }
                onEditingFinished: {
                    var r = Number(text)
                    if (!isNaN(r)) {
                        copterTuning.setRange(r)
                        text = copterTuning.range.toString()
                    }
                }
            }
            Label { text: qsTr("Min"); color: zvtPal.text }
            TextField {
                objectName: "tuneMin"
                enabled: copterTuning.tuneMinFact !== null
                text: copterTuning.tuneMinFact ? copterTuning.tuneMinFact.valueString : ""
                validator: DoubleValidator { bottom: 0; top: 32767; locale: "C" }
                onEditingFinished: copterTuning.tuneMinFact.value = text
            }
            Label { text: qsTr("Max"); color: zvtPal.text }
            TextField {
                objectName: "tuneMax"
                enabled: copterTuning.tuneMaxFact !== null
                text: copterTuning.tuneMaxFact ? copterTuning.tuneMaxFact.valueString : ""
                validator: DoubleValidator { bottom: 0; top: 32767; locale: "C" }
                onEditingFinished: copterTuning.tuneMaxFact.value = text
            }
            Label { text: qsTr("Current Value:"); color: zvtPal.text }
            Label { textFormat: Text.PlainText; objectName: "tuneValues"; text: root.controller ? root.controller.tuneValues : ""; color: zvtPal.text }
            Item { width: 1; height: 1 }
            Button {
                objectName: "tuneWrite"
                text: qsTr("Write")
                onClicked: {
                    if (!root.controller || !root.controller.linkUp()) {
                        root.showResult(qsTr("Write failure,communication lost"))
                    } else {
                        root.controller.writeCurrentValue()
                    }
                }
            }
        }

        // QuadPlane: TUNE_PARAM on TUNE_CHAN, with a set selector on TUNE_SELECTOR.
        GridLayout {
            id: vtolTuning
            visible: root.vtolVariant
            columns: 2
            readonly property var channelFact: root.fact("TUNE_CHAN")
            readonly property var selectorFact: root.fact("TUNE_SELECTOR")
            readonly property var paramFact: root.fact("TUNE_PARAM")
            readonly property int channel: channelFact ? Math.round(Number(channelFact.value)) : 0
            readonly property int selector: selectorFact ? Math.round(Number(selectorFact.value)) : 0

            Label { text: qsTr("Channel"); color: zvtPal.text }
            ComboBox {
                objectName: "vtolTuneChannel"
                enabled: vtolTuning.channelFact !== null
                readonly property var channels: root.freeChannels(vtolTuning.selector)
                model: channels.map(function (entry) { return entry.text })
                currentIndex: root.indexOfValue(channels, vtolTuning.channel)
                onActivated: function (index) { vtolTuning.channelFact.rawValue = channels[index].value }
            }
            Label { text: qsTr("Selector"); color: zvtPal.text }
            ComboBox {
                objectName: "vtolTuneSelector"
                enabled: vtolTuning.selectorFact !== null
                readonly property var channels: root.freeChannels(vtolTuning.channel)
                model: channels.map(function (entry) { return entry.text })
                currentIndex: root.indexOfValue(channels, vtolTuning.selector)
                onActivated: function (index) { vtolTuning.selectorFact.rawValue = channels[index].value }
            }
            Label { text: qsTr("Channel Option"); color: zvtPal.text }
            PlainComboBox {
                objectName: "vtolTuneOption"
                enabled: vtolTuning.paramFact !== null
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                model: vtolTuning.paramFact ? vtolTuning.paramFact.enumStrings : []
                currentIndex: vtolTuning.paramFact ? vtolTuning.paramFact.enumIndex : -1
                onActivated: function (index) { vtolTuning.paramFact.enumIndex = index }
            }
            Label { text: qsTr("Min PWM"); color: zvtPal.text }
            FactField { objectName: "vtolTuneMin"; fact: root.fact("TUNE_CHAN_MIN") }
            Label { text: qsTr("Max PWM"); color: zvtPal.text }
            FactField { objectName: "vtolTuneMax"; fact: root.fact("TUNE_CHAN_MAX") }
            Label { text: qsTr("Range"); color: zvtPal.text }
            FactField { objectName: "vtolTuneRange"; fact: root.fact("TUNE_RANGE") }
            Label { text: qsTr("Current Value:"); color: zvtPal.text }
            GridLayout {
                objectName: "vtolTuneValues"
                rows: 3
                flow: GridLayout.TopToBottom
                Repeater {
                    model: root.controller ? root.controller.tuneValueList : []
                    Label { textFormat: Text.PlainText; text: modelData; color: zvtPal.text }
                }
            }
            Item { width: 1; height: 1 }
            Button {
                objectName: "vtolTuneWrite"
                text: qsTr("Write")
                onClicked: {
                    if (!root.controller || !root.controller.linkUp()) {
                        root.showResult(qsTr("Write failure,communication lost"))
                    } else {
                        root.controller.writeCurrentValue()
                    }
                }
            }
        }
    }
}

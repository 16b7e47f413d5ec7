import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "qrc:/qml/Zavolta/FactControls"
import "BatteryCalculator.js" as Calc

// The panel of one battery: its title, the drop area and, once a module is chosen, the battery's parameters (the
// plain names for battery 1, "BATT2_" for battery 2). Panel 2 is switched on by the user or by a chosen module.
Rectangle {
    id: panel
    objectName: "batteryPanel" + panelNumber

    property int panelNumber: 1
    property var manager: null
    property var controller: null
    property var vehicle: null
    property var flightController: null

    /// Panel 2 switched on by "Enable".
    property bool enabledByUser: false
    readonly property int activeIndex: manager ? manager.activeIndex : -1
    readonly property var modules: manager ? manager.supportedBatteryList : null
    readonly property bool showContent: panelNumber === 1 || activeIndex >= 0 || enabledByUser
    readonly property bool otherActive: modules !== null && activeIndex >= 0 && activeIndex === modules.count - 1
    readonly property var activeModule: modules !== null && activeIndex >= 0 ? modules.get(activeIndex) : null
    readonly property bool analogFields: otherActive || (activeModule !== null && !activeModule.isCAN)
    readonly property string prefix: panelNumber === 1 ? "BATT_" : "BATT" + panelNumber + "_"
    readonly property bool telkaroBoard: flightController !== null && flightController.isTelkaro

    /// Bumped when the vehicle adds a parameter: the fields look their facts up again.
    property int _factRevision: 0

    signal contentShown()

    implicitWidth: column.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    implicitHeight: column.implicitHeight + ScreenTools.defaultFontPixelHeight * 2
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: "transparent"
    border.color: Qt.rgba(zvtPal.text.r, zvtPal.text.g, zvtPal.text.b, 0.35)

    ZvtPalette { id: zvtPal; colorGroupEnabled: panel.enabled }

    function fact(suffix) {
        var revision = _factRevision
        var name = prefix + suffix
        return controller && controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }

    function panelTitle() {
        var product = flightController ? flightController.productID : 0
        var number = String(panelNumber)
        if (product === 9 || product === 10 || product === 11) {
            number = "C" + panelNumber
        } else if (product === 5 || product === 6) {
            number = panelNumber === 1 ? "C" : "A"
        }
        return qsTr("Power %1").arg(number)
    }

    function _pin(voltage) {
        if (!flightController) {
            return -1
        }
        if (panelNumber === 1) {
            return voltage ? flightController.voltPin : flightController.currPin
        }
        return voltage ? flightController.volt2Pin : flightController.curr2Pin
    }

    function _setPin(voltage, pin) {
        var pinFact = fact(voltage ? "VOLT_PIN" : "CURR_PIN")
        if (pinFact && pin >= 0) {
            pinFact.rawValue = pin
        }
    }

    /// The board's pins into the pin parameters, when the board says where they are.
    function applyBoardPins() {
        if (!flightController || !flightController.isTelkaro || flightController.boardID === 0) {
            return
        }
        _setPin(true, _pin(true))
        _setPin(false, _pin(false))
    }

    /// The vehicle's reading of this battery: its voltage, or its current.
    function vehicleReading(current) {
        var group = vehicle ? vehicle.getFactGroup(panelNumber === 1 ? "battery0" : "battery1") : null
        var readingFact = group ? group.getFact(current ? "current" : "voltage") : null
        var value = readingFact ? Number(readingFact.rawValue) : 0
        return isFinite(value) ? value : 0
    }

    function openCalculator(current) {
        calcDialog.forCurrent = current
        calcDialog.coefficientFact = fact(current ? "AMP_PERVLT" : "VOLT_MULT")
        measuredField.text = ""
        calcDialog.open()
    }

    function _calculate() {
        var coefficientFact = calcDialog.coefficientFact
        if (!coefficientFact) {
            calcDialog.close()
            return
        }
        var current = calcDialog.forCurrent
        var result = Calc.adjust(measuredField.text, Number(coefficientFact.rawValue), vehicleReading(current),
                                 current ? 0.3 : 0.2, !current)
        if (!result.accepted) {
            return
        }
        calcDialog.close()
        if (!result.write) {
            return
        }
        if (result.confirm) {
            confirmDialog.pendingFact = coefficientFact
            confirmDialog.pendingValue = result.value
            confirmDialog.text = current
                    ? qsTr("The system has detected that the error between the corrected current and the system detected current is greater than 30%. There might be a detection failure. Do you confirm and write it down?")
                    : qsTr("The system has detected that the error between the corrected voltage and the system detected voltage is greater than 20%. There might be a detection failure. Do you confirm and write it down?")
            confirmDialog.open()
            return
        }
        coefficientFact.rawValue = result.value
    }

    onShowContentChanged: {
        if (showContent) {
            contentShown()
        }
    }

    Connections {
        target: panel.vehicle ? panel.vehicle.parameterManager : null
        ignoreUnknownSignals: true
        function onFactAdded(componentId, fact) {
            panel._factRevision++
        }
    }

    Connections {
        target: panel.flightController
        ignoreUnknownSignals: true
        function onVoltPinChanged() {
            if (panel.panelNumber === 1) {
                panel._setPin(true, panel.flightController.voltPin)
            }
        }
        function onCurrPinChanged() {
            if (panel.panelNumber === 1) {
                panel._setPin(false, panel.flightController.currPin)
            }
        }
        function onVoltPin2Changed() {
            if (panel.panelNumber === 2) {
                panel._setPin(true, panel.flightController.volt2Pin)
            }
        }
        function onCurrPin2Changed() {
            if (panel.panelNumber === 2) {
                panel._setPin(false, panel.flightController.curr2Pin)
            }
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        RowLayout {
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                objectName: "batteryPanelTitle" + panel.panelNumber
                text: panel.panelTitle()
                color: zvtPal.text
                font.bold: true
                font.pointSize: ScreenTools.mediumFontPointSize
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "batteryReset" + panel.panelNumber
                visible: panel.activeIndex >= 0
                text: qsTr("Reset")
                onClicked: resetDialog.open()
            }
            Button {
                objectName: "batteryEnable" + panel.panelNumber
                visible: panel.panelNumber === 2
                text: panel.showContent ? qsTr("Disable") : qsTr("Enable")
                onClicked: {
                    if (panel.showContent && panel.activeIndex >= 0) {
                        disableDialog.open()
                    } else {
                        panel.enabledByUser = !panel.showContent
                    }
                }
            }
        }

        BatteryArea {
            Layout.fillWidth: true
            visible: panel.showContent
            panelNumber: panel.panelNumber
            manager: panel.manager
        }

        Loader {
            id: fieldsLoader
            objectName: "batteryFieldsLoader" + panel.panelNumber
            Layout.fillWidth: true
            active: panel.showContent && panel.activeIndex >= 0
            visible: active
            sourceComponent: fieldsComponent
            onLoaded: panel.applyBoardPins()
        }
    }

    Component {
        id: fieldsComponent

        GridLayout {
            columns: 3
            columnSpacing: ScreenTools.defaultFontPixelWidth
            rowSpacing: ScreenTools.defaultFontPixelHeight / 3

            readonly property var monitorFact: panel.fact("MONITOR")
            readonly property var capacityFact: panel.fact("CAPACITY")
            readonly property var armVoltFact: panel.fact("ARM_VOLT")
            readonly property var currPinFact: panel.fact("CURR_PIN")
            readonly property var voltPinFact: panel.fact("VOLT_PIN")
            readonly property var voltMultFact: panel.fact("VOLT_MULT")
            readonly property var ampPerVoltFact: panel.fact("AMP_PERVLT")
            readonly property var ampOffsetFact: panel.fact("AMP_OFFSET")

            Label { text: qsTr("Battery monitor"); color: zvtPal.text }
            FactEditor { fact: parent.monitorFact; Layout.columnSpan: 2 }

            Label { text: qsTr("Battery capacity"); color: zvtPal.text }
            FactEditor { fact: parent.capacityFact; Layout.columnSpan: 2 }

            Label { text: qsTr("Minimum arming voltage"); color: zvtPal.text }
            FactEditor { fact: parent.armVoltFact; Layout.columnSpan: 2 }

            Label { visible: panel.otherActive; text: qsTr("Current pin"); color: zvtPal.text }
            FactEditor {
                visible: panel.otherActive && !panel.telkaroBoard
                fact: parent.currPinFact
                Layout.columnSpan: 2
            }
            TextField {
                objectName: "batteryCurrPinBoard" + panel.panelNumber
                visible: panel.otherActive && panel.telkaroBoard
                enabled: false
                text: panel.flightController ? panel.flightController.name : ""
                Layout.columnSpan: 2
            }

            Label { visible: panel.otherActive; text: qsTr("Voltage pin"); color: zvtPal.text }
            FactEditor {
                visible: panel.otherActive && !panel.telkaroBoard
                fact: parent.voltPinFact
                Layout.columnSpan: 2
            }
            TextField {
                objectName: "batteryVoltPinBoard" + panel.panelNumber
                visible: panel.otherActive && panel.telkaroBoard
                enabled: false
                text: panel.flightController ? panel.flightController.name : ""
                Layout.columnSpan: 2
            }

            Label { visible: panel.analogFields; text: qsTr("Voltage multiplier"); color: zvtPal.text }
            FactEditor { visible: panel.analogFields; fact: parent.voltMultFact }
            Button {
                objectName: "batteryVoltMultAdjust" + panel.panelNumber
                visible: panel.analogFields
                enabled: parent.voltMultFact !== null
                text: qsTr("Adjust")
                onClicked: panel.openCalculator(false)
            }

            Label { visible: panel.analogFields; text: qsTr("Amps per volt"); color: zvtPal.text }
            FactEditor { visible: panel.analogFields; fact: parent.ampPerVoltFact }
            Button {
                objectName: "batteryAmpPerVoltAdjust" + panel.panelNumber
                visible: panel.analogFields
                enabled: parent.ampPerVoltFact !== null
                text: qsTr("Adjust")
                onClicked: panel.openCalculator(true)
            }

            Label { visible: panel.analogFields; text: qsTr("Voltage Offset"); color: zvtPal.text }
            FactEditor { visible: panel.analogFields; fact: parent.ampOffsetFact; Layout.columnSpan: 2 }
        }
    }

    BatteryResetDialog {
        id: resetDialog
        objectName: "batteryResetDialog" + panel.panelNumber
        buttonPrefix: "batteryResetDialog" + panel.panelNumber
        title: qsTr("Reset All")
        text: qsTr("This will reset the %1 power. You will need to reconfigure the power. Do you want to continue?").arg(panel.panelNumber)
        onAccepted: panel.manager.reset()
    }

    BatteryResetDialog {
        id: disableDialog
        objectName: "batteryDisableDialog" + panel.panelNumber
        buttonPrefix: "batteryDisableDialog" + panel.panelNumber
        title: qsTr("Disable power 2")
        text: qsTr("Performing this operation will undo all Settings of the second power supply and turn off power 2. Please confirm whether to continue.")
        onAccepted: {
            panel.enabledByUser = false
            panel.manager.reset()
        }
    }

    Dialog {
        id: calcDialog
        objectName: "batteryCalcDialog" + panel.panelNumber
        property bool forCurrent: false
        property var coefficientFact: null
        title: forCurrent ? qsTr("Calculate Amps per Volt") : qsTr("Calc voltage multiplier")
        modal: true
        anchors.centerIn: Overlay.overlay
        closePolicy: Popup.CloseOnEscape

        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight / 2
            Label {
                textFormat: Text.PlainText
                text: calcDialog.forCurrent ? qsTr("Measured current (A):") : qsTr("Measured voltage (V):")
            }
            TextField {
                id: measuredField
                objectName: "batteryCalcMeasured" + panel.panelNumber
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            Label {
                textFormat: Text.PlainText
                text: (calcDialog.forCurrent ? qsTr("Vehicle current: %1 A") : qsTr("Vehicle voltage: %1 V"))
                      .arg(panel.vehicleReading(calcDialog.forCurrent).toFixed(2))
            }
        }

        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                objectName: "batteryCalcOk" + panel.panelNumber
                text: qsTr("Ok")
                onClicked: panel._calculate()
            }
            Button {
                text: qsTr("Cancel")
                onClicked: calcDialog.close()
            }
        }
    }

    BatteryResetDialog {
        id: confirmDialog
        objectName: "batteryCalcConfirm" + panel.panelNumber
        buttonPrefix: "batteryCalcConfirm" + panel.panelNumber
        property var pendingFact: null
        property real pendingValue: 0
        title: qsTr("Writing of drone coefficient")
        yesText: qsTr("Ok")
        onAccepted: {
            if (pendingFact) {
                pendingFact.rawValue = pendingValue
            }
            pendingFact = null
        }
        onRejected: pendingFact = null
    }
}

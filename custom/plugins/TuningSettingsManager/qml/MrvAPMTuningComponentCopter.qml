import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0
import Custom.Widgets 1.0

import "qrc:/qml/Zavolta/FactControls"

// The multicopter "Tuning" page (and, with vtolPage, the QuadPlane's "VTOL Tuning" page): three steps, the
// initial tune from battery and propeller, PID tuning with live plots, AutoTune and transmitter tuning, and the
// stick feel and flight-mode parameters. Parameter names follow the vehicle's firmware.
Item {
    id: page
    objectName: vtolPage ? "tuningVtolPage" : "tuningCopterPage"

    property var vehicleComponent: null
    property bool vtolPage: false
    readonly property var vehicle: controller.vehicle
    readonly property bool newNames: MrvApmParamNames.useNewNames(vehicle)
    /// 0 "Initial params", 1 "Start tune", 2 "Others".
    property int currentStep: 0
    /// Changes whenever the vehicle adds parameters, so that what waited for them shows.
    property int parameterRevision: 0
    property string resultText: ""

    /// The firmware's name of a parameter known by its old multicopter name, on this page.
    function paramName(oldName) {
        return MrvApmParamNames.pageName(vehicle, vtolPage, oldName)
    }
    /// The parameter's fact, null while the vehicle lacks it (never reported as missing).
    function fact(name) {
        parameterRevision
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }
    function showResult(text) {
        resultText = text
        resultTimer.restart()
    }
    function _mainWindow() {
        var window = page.Window.window
        return window ? window : null
    }
    function showStep(step) {
        var window = _mainWindow()
        if (window && typeof window.allowViewSwitch === "function" && !window.allowViewSwitch()) {
            return
        }
        if (step !== currentStep) {
            closeProposal()
            currentStep = step
        }
    }
    /// Opens the vehicle's motor page in the setup view that shows this page.
    function openMotorSetup() {
        var plugin = vehicle ? vehicle.autopilotPlugin : null
        var components = plugin ? plugin.vehicleComponents : []
        for (var i = 0; i < components.length; i++) {
            if (components[i].setupSource.toString().indexOf("APMMotorComponent") >= 0) {
                for (var item = page.parent; item; item = item.parent) {
                    if (typeof item.showComponent === "function") {
                        item.showComponent(components[i])
                        return
                    }
                }
            }
        }
    }

    property bool proposalOpen: false
    property bool panelsCollapsed: false
    property bool selectAllChecked: false
    function closeProposal() {
        if (proposalOpen) {
            proposalOpen = false
            selectAllChecked = false
            controller.cancel()
        }
    }

    MrvAPMTuningComponentController { id: controller; objectName: "tuningController" }
    // For the parts that have a controller property of their own.
    readonly property var tuningController: controller

    Component.onCompleted: controller.checkAndShowBatteryConfig()

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Connections {
        target: page.vehicle ? page.vehicle.parameterManager : null
        ignoreUnknownSignals: true
        function onFactAdded() { page.parameterRevision++ }
    }
    Connections {
        target: controller
        function onWriteFinished(tag, success) {
            if (tag === "initialParams" || tag === "othersFeel" || tag === "othersModes") {
                page.showResult(success ? qsTr("Write successfully") : qsTr("Write failure,communication lost"))
            }
        }
    }
    Timer {
        id: resultTimer
        interval: 3000
        onTriggered: page.resultText = ""
    }

    MrvRemoteConfigChecker {
        activeVehicle: page.vehicle
        checkOnVisible: false
    }

    // A parameter's text field, validated against the parameter's metadata while the user types.
    component ValidatedField: RowLayout {
        id: validated
        property string label
        property string param
        readonly property var fact: page.fact(param)
        property string errorText: ""
        readonly property string text: field.text
        objectName: "paramRow_" + param
        visible: fact !== null
        Label {
            textFormat: Text.PlainText
            text: validated.label
            color: zvtPal.text
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
            HoverHandler { id: labelHover }
            TapHandler { onTapped: nameTip.visible = !nameTip.visible }
            ToolTip {
                id: nameTip
                visible: labelHover.hovered
                text: qsTr("Parameter name") + ": " + validated.param
                contentItem: Label { text: nameTip.text; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: nameTip.palette.toolTipText }
            }
        }
        TextField {
            id: field
            objectName: "paramField_" + validated.param
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
            text: validated.fact ? validated.fact.valueString : ""
            color: validated.errorText !== "" ? zvtPal.colorRed : zvtPal.text
            onTextEdited: validated.errorText = validated.fact ? validated.fact.validate(text, false) : ""
        }
        Label { textFormat: Text.PlainText; text: validated.fact ? validated.fact.units : ""; color: zvtPal.text }
        Label { textFormat: Text.PlainText; visible: validated.errorText !== ""; text: validated.errorText; color: zvtPal.colorRed }
        function validate() {
            errorText = fact ? fact.validate(field.text, false) : ""
            return errorText === ""
        }
    }

    // A parameter's editor, written when editing finishes.
    component ParamEditor: RowLayout {
        property string label
        property string param
        objectName: "paramEditor_" + param
        visible: page.fact(param) !== null
        Label { textFormat: Text.PlainText; text: parent.label; color: zvtPal.text; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24 }
        FactEditor { fact: page.fact(parent.param) }
    }

    /// Writes the validated fields of a box under tag, or reports why not.
    function writeFields(tag, rows) {
        var names = []
        var values = []
        var valid = true
        for (var i = 0; i < rows.length; i++) {
            if (!rows[i].visible) {
                continue
            }
            if (!rows[i].validate()) {
                valid = false
            }
            names.push(rows[i].param)
            values.push(rows[i].text)
        }
        if (!valid) {
            showResult(qsTr("Write failure,some parameters validation errors"))
            return
        }
        if (!controller.linkUp() || !controller.writeParameters(tag, names, values)) {
            showResult(qsTr("Write failure,communication lost"))
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        MrvAirframeRebootTip {
            vehicle: page.vehicle
            Layout.fillWidth: true
        }

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            Button {
                objectName: "stepInitialParams"
                text: qsTr("Initial params")
                checkable: true
                checked: page.currentStep === 0
                icon.source: controller.preTuneReady ? "qrc:/Plugins/TuningSettingsManager/img/image_preTuneReady_yes.svg"
                                                     : "qrc:/Plugins/TuningSettingsManager/img/image_preTuneReady_no.png"
                icon.color: "transparent"
                onClicked: page.showStep(0)
            }
            Button {
                objectName: "stepStartTune"
                text: qsTr("Start tune")
                checkable: true
                checked: page.currentStep === 1
                highlighted: controller.preTuneReady
                onClicked: page.showStep(1)
            }
            Button {
                objectName: "stepOthers"
                text: qsTr("Others")
                checkable: true
                checked: page.currentStep === 2
                onClicked: page.showStep(2)
            }
            Label {
                textFormat: Text.PlainText
                objectName: "tuningResult"
                visible: page.resultText !== ""
                text: page.resultText
                color: page.resultText === qsTr("Write successfully") ? zvtPal.colorGreen : zvtPal.colorRed
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            Column {
                width: parent.width
                Loader {
                    width: parent.width
                    sourceComponent: page.currentStep === 0 ? initialParams : page.currentStep === 1 ? startTune : others
                }
                // Room to scroll the last rows up from the window's edge.
                Item { width: 1; height: ScreenTools.defaultFontPixelHeight * 6 }
            }
        }
    }

    // ---- Step "Initial params"
    Component {
        id: initialParams
        ColumnLayout {
            objectName: "initialParamsStep"
            spacing: ScreenTools.defaultFontPixelHeight / 2

            Label {
                text: qsTr("1. Motor Settings (Test and set parameters on the \"Motors\" page)")
                font.bold: true
                color: zvtPal.text
            }
            RowLayout {
                Button {
                    objectName: "goToMotorSetup"
                    text: qsTr("Go to setup")
                    onClicked: page.openMotorSetup()
                }
                Switch {
                    objectName: "motorCfgSwitch"
                    checked: controller.motorCfg
                    text: checked ? qsTr("Completed") : qsTr("Uncompleted")
                    onToggled: {
                        controller.motorCfg = checked
                        checked = Qt.binding(function () { return controller.motorCfg })
                    }
                }
            }

            Label {
                text: qsTr("2. PID controller and voltage Settings (Fill in battery and blade information and click \"Calculate\")")
                font.bold: true
                color: zvtPal.text
            }
            GridLayout {
                columns: 4
                columnSpacing: ScreenTools.defaultFontPixelWidth
                Label { text: qsTr("Cell count"); color: zvtPal.text }
                TextField {
                    id: cellCountField
                    objectName: "cellCountField"
                    text: controller.cellCount
                    validator: IntValidator { bottom: 0 }
                }
                Label { text: qsTr("Propeller size"); color: zvtPal.text }
                RowLayout {
                    TextField {
                        id: propSizeField
                        objectName: "propSizeField"
                        text: Number(controller.propSize).toFixed(1)
                        validator: DoubleValidator { bottom: 0; locale: "C" }
                    }
                    Label { text: qsTr("inch"); color: zvtPal.text }
                }
                Label { text: qsTr("Single-cell max voltage"); color: zvtPal.text }
                TextField {
                    id: cellMaxField
                    objectName: "cellMaxField"
                    text: Number(controller.cellMax).toFixed(1)
                    validator: DoubleValidator { bottom: 0; locale: "C" }
                }
                Label { text: qsTr("Single-cell min voltage"); color: zvtPal.text }
                TextField {
                    id: cellMinField
                    objectName: "cellMinField"
                    text: Number(controller.cellMin).toFixed(1)
                    validator: DoubleValidator { bottom: 0; locale: "C" }
                }
                Label { text: qsTr("Power system"); color: zvtPal.text }
                ComboBox {
                    id: powerSystemCombo
                    objectName: "powerSystemCombo"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    model: [qsTr("Low KV load power"), qsTr("FOC-EMCS"), qsTr("Other")]
                    currentIndex: controller.powerSystemType
                }
            }
            RowLayout {
                Button {
                    objectName: "calculateButton"
                    text: qsTr("Calculate")
                    enabled: Number(propSizeField.text) > 0
                    onClicked: {
                        var number = function (text) {
                            var value = Number(text)
                            return text === "" || isNaN(value) ? 0 : value
                        }
                        controller.cellCount = Math.round(number(cellCountField.text))
                        controller.cellMax = number(cellMaxField.text)
                        controller.cellMin = number(cellMinField.text)
                        controller.propSize = number(propSizeField.text)
                        controller.powerSystemType = powerSystemCombo.currentIndex
                        controller.calcValues(controller.propSize, controller.cellCount, controller.cellMax, controller.cellMin)
                        page.proposalOpen = controller.modifyFactGroupList.count > 0
                        page.panelsCollapsed = false
                    }
                }
                Button {
                    objectName: "collapseButton"
                    text: page.panelsCollapsed ? qsTr("Expand") : qsTr("Collapse")
                    onClicked: page.panelsCollapsed = !page.panelsCollapsed
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "calcError"
                    visible: controller.calcError !== ""
                    text: controller.calcError
                    color: zvtPal.colorRed
                }
            }

            // The proposal: one box per group.
            ColumnLayout {
                objectName: "proposalPanel"
                visible: page.proposalOpen && !page.panelsCollapsed
                Repeater {
                    model: controller.modifyFactGroupList
                    GroupBox {
                        id: groupBox
                        required property var object
                        title: object.groupName
                        Layout.fillWidth: true
                        GridLayout {
                            columns: 4
                            columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                            Label { text: qsTr("Select"); font.bold: true; color: zvtPal.text }
                            Label { text: qsTr("Result"); font.bold: true; color: zvtPal.text }
                            Label { text: qsTr("Original"); font.bold: true; color: zvtPal.text }
                            Label { text: ""; color: zvtPal.text }
                            Repeater {
                                model: groupBox.object.modifyFactList
                                delegate: CheckBox {
                                    required property var object
                                    required property int index
                                    objectName: "proposalCheck_" + object.param
                                    checked: object.checked
                                    onClicked: object.checked = checked
                                    Layout.row: index + 1
                                    Layout.column: 0
                                }
                            }
                            Repeater {
                                model: groupBox.object.modifyFactList
                                delegate: Label {
                                    textFormat: Text.PlainText
                                    required property var object
                                    required property int index
                                    objectName: "proposalResult_" + object.param
                                    text: Number(object.newValue).toFixed(2)
                                    color: zvtPal.text
                                    Layout.row: index + 1
                                    Layout.column: 1
                                }
                            }
                            Repeater {
                                model: groupBox.object.modifyFactList
                                delegate: Label {
                                    textFormat: Text.PlainText
                                    required property var object
                                    required property int index
                                    text: Number(object.oldValue).toFixed(2)
                                    color: zvtPal.text
                                    Layout.row: index + 1
                                    Layout.column: 2
                                }
                            }
                            Repeater {
                                model: groupBox.object.modifyFactList
                                delegate: Label {
                                    textFormat: Text.PlainText
                                    required property var object
                                    required property int index
                                    text: object.name
                                    color: zvtPal.text
                                    Layout.row: index + 1
                                    Layout.column: 3
                                }
                            }
                        }
                    }
                }
                RowLayout {
                    Button {
                        objectName: "proposalCancel"
                        text: qsTr("Cancel")
                        onClicked: page.closeProposal()
                    }
                    Button {
                        objectName: "proposalWrite"
                        text: qsTr("Write")
                        onClicked: {
                            if (!controller.linkUp()) {
                                page.showResult(qsTr("Write failure,communication lost"))
                                return
                            }
                            controller.writeParams()
                            page.proposalOpen = false
                            page.selectAllChecked = false
                        }
                    }
                    CheckBox {
                        objectName: "proposalSelectAll"
                        text: qsTr("Select all")
                        checked: page.selectAllChecked
                        onClicked: {
                            page.selectAllChecked = checked
                            controller.checkAll(checked)
                            checked = Qt.binding(function () { return page.selectAllChecked })
                        }
                    }
                }
            }

            // The current values of what the calculator touches.
            Flow {
                objectName: "parameterPanel"
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth
                visible: !page.proposalOpen && !page.panelsCollapsed
                GroupBox {
                    title: qsTr("Battery info")
                    ColumnLayout {
                        ParamEditor { label: qsTr("Max voltage"); param: page.vtolPage ? "Q_M_BAT_VOLT_MAX" : "MOT_BAT_VOLT_MAX" }
                        ParamEditor { label: qsTr("Min voltage"); param: page.vtolPage ? "Q_M_BAT_VOLT_MIN" : "MOT_BAT_VOLT_MIN" }
                        ParamEditor { label: qsTr("Arm voltage"); param: "BATT_ARM_VOLT" }
                        ParamEditor { label: qsTr("Low voltage THR"); param: "BATT_LOW_VOLT" }
                        ParamEditor { label: qsTr("Critical voltage THR"); param: "BATT_CRT_VOLT" }
                    }
                }
                Repeater {
                    model: [{ title: qsTr("Roll axis rate controller"), axis: "RLL", accel: "ATC_ACCEL_R_MAX" },
                            { title: qsTr("Pitch axis rate controller"), axis: "PIT", accel: "ATC_ACCEL_P_MAX" },
                            { title: qsTr("Yaw axis rate controller"), axis: "YAW", accel: "ATC_ACCEL_Y_MAX" }]
                    GroupBox {
                        title: modelData.title
                        ColumnLayout {
                            ParamEditor { label: qsTr("Filter FLTT"); param: page.paramName("ATC_RAT_" + modelData.axis + "_FLTT") }
                            ParamEditor { label: qsTr("Filter FLTE"); param: page.paramName("ATC_RAT_" + modelData.axis + "_FLTE") }
                            ParamEditor { label: qsTr("Filter FLTD"); param: page.paramName("ATC_RAT_" + modelData.axis + "_FLTD") }
                            ParamEditor { label: qsTr("Max acceleration"); param: page.paramName(modelData.accel) }
                        }
                    }
                }
                GroupBox {
                    title: qsTr("Other")
                    ColumnLayout {
                        ParamEditor { label: qsTr("Thrust curve exponent"); param: page.paramName("MOT_THST_EXPO") }
                        ParamEditor { label: qsTr("Accel filter cutoff freq"); param: "INS_ACCEL_FILTER" }
                        ParamEditor { label: qsTr("Gyro filter cutoff freq"); param: "INS_GYRO_FILTER" }
                        ParamEditor { label: qsTr("Thrust Hover Value"); param: page.paramName("MOT_THST_HOVER") }
                        ParamEditor { label: qsTr("Throttle Mix Manual"); param: page.paramName("ATC_THR_MIX_MAN") }
                    }
                }
            }
        }
    }

    // ---- Step "Start tune"
    Component {
        id: startTune
        ColumnLayout {
            objectName: "startTuneStep"
            spacing: ScreenTools.defaultFontPixelHeight / 2
            MrvPIDTuning {
                Layout.fillWidth: true
                controller: page.tuningController
                vehicle: page.vehicle
                vtolPage: page.vtolPage
                newNames: page.newNames
                nameFor: page.paramName
                factFor: page.fact
                showResult: page.showResult
            }
            Loader {
                Layout.fillWidth: true
                sourceComponent: page.vehicle && page.vehicle.multiRotor ? autoTuneCopter : autoTuneVtol
            }
        }
    }
    Component {
        id: autoTuneCopter
        MrvAutoTuneCopter {
            controller: page.tuningController
            vehicle: page.vehicle
            factFor: page.fact
            showResult: page.showResult
            parameterRevision: page.parameterRevision
        }
    }
    Component {
        id: autoTuneVtol
        MrvAutoTuneVtol {
            controller: page.tuningController
            vehicle: page.vehicle
            factFor: page.fact
            showResult: page.showResult
            parameterRevision: page.parameterRevision
        }
    }

    // ---- Step "Others"
    Component {
        id: others
        ColumnLayout {
            objectName: "othersStep"
            spacing: ScreenTools.defaultFontPixelHeight / 2

            Label {
                text: qsTr("1. Manipulation feel (the smaller the value, the softer it is; the larger the value, the more intense it is)")
                font.bold: true
                color: zvtPal.text
            }
            ColumnLayout {
                id: feelBox
                ValidatedField { label: qsTr("Angular Velocity Max for Pitch"); param: page.paramName("ATC_RATE_P_MAX") }
                ValidatedField { label: qsTr("Angular Velocity Max for Roll"); param: page.paramName("ATC_RATE_R_MAX") }
                ValidatedField { label: qsTr("Angular Velocity Max for Yaw"); param: page.paramName("ATC_RATE_Y_MAX") }
                Button {
                    objectName: "othersFeelWrite"
                    text: qsTr("Write")
                    onClicked: page.writeFields("othersFeel", feelBox.children.filter(function (child) { return child.validate !== undefined }))
                }
            }

            Label {
                text: qsTr("2. Common parameter Settings for flight mode")
                font.bold: true
                color: zvtPal.text
            }
            ColumnLayout {
                id: modesBox
                readonly property var boxes: [
                    { title: qsTr("Waypoint mission"), rows: [
                        [qsTr("Waypoint Radius"), "WPNAV_RADIUS"], [qsTr("Waypoint Horizontal Speed"), "WPNAV_SPEED"],
                        [qsTr("Waypoint Climb Speed"), "WPNAV_SPEED_UP"], [qsTr("Waypoint Descent Speed"), "WPNAV_SPEED_DN"]] },
                    { title: qsTr("Loiter mode"), rows: [
                        [qsTr("Loiter Horizontal Max Speed"), "LOIT_SPEED"], [qsTr("Loiter pilot angle max"), "LOIT_ANG_MAX"],
                        [qsTr("Max acceleration"), "LOIT_ACC_MAX"], [qsTr("Loiter brake start delay"), "LOIT_BRK_DELAY"],
                        [qsTr("Loiter braking acceleration"), "LOIT_BRK_ACCEL"], [qsTr("Loiter braking jerk"), "LOIT_BRK_JERK"]] },
                    { title: qsTr("Hover mode"), rows: [
                        [qsTr("Max Climb Rate"), "PILOT_SPEED_UP"], [qsTr("Max Descent Rate"), "PILOT_SPEED_DN"],
                        [qsTr("Pilot vertical acceleration"), "PILOT_ACCEL_Z"]].concat(page.vtolPage ? [] : [[qsTr("Throttle deadzone"), "THR_DZ"]]) },
                    { title: qsTr("Position mode"), rows: page.vtolPage ? [] : [
                        [qsTr("PosHold braking angle max"), "PHLD_BRAKE_ANGLE"], [qsTr("PosHold braking rate"), "PHLD_BRAKE_RATE"]] },
                    { title: qsTr("General"), rows: [
                        [qsTr("Position Control Angle Max"), "PSC_ANGLE_MAX"], [qsTr("Angle Max"), "ANGLE_MAX"]] }
                ]
                function fields() {
                    var all = []
                    for (var i = 0; i < boxesRepeater.count; i++) {
                        var box = boxesRepeater.itemAt(i)
                        all = all.concat(box.fields())
                    }
                    return all
                }
                Flow {
                    Layout.fillWidth: true
                    Layout.preferredWidth: page.width - ScreenTools.defaultFontPixelWidth * 4
                    spacing: ScreenTools.defaultFontPixelWidth
                    Repeater {
                        id: boxesRepeater
                        model: modesBox.boxes
                        GroupBox {
                            id: modeBox
                            title: modelData.title
                            visible: modelData.rows.length > 0
                            function fields() {
                                var list = []
                                for (var i = 0; i < rowsRepeater.count; i++) {
                                    list.push(rowsRepeater.itemAt(i))
                                }
                                return list
                            }
                            ColumnLayout {
                                Repeater {
                                    id: rowsRepeater
                                    model: modelData.rows
                                    ValidatedField { label: modelData[0]; param: page.paramName(modelData[1]) }
                                }
                                GroupBox {
                                    visible: index === 0 && !page.vtolPage
                                    title: qsTr("Yaw behaviour")
                                    ComboBox {
                                        objectName: "wpYawBehavior"
                                        readonly property var yawFact: page.fact("WP_YAW_BEHAVIOR")
                                        enabled: yawFact !== null
                                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                                        model: [qsTr("Never change yaw"), qsTr("Face next waypoint"),
                                                qsTr("Face next waypoint except RTL"), qsTr("Face along GPS course")]
                                        currentIndex: yawFact ? Math.round(Number(yawFact.rawValue)) : -1
                                        onActivated: function (choice) { yawFact.rawValue = choice }
                                    }
                                }
                            }
                        }
                    }
                }
                Button {
                    objectName: "othersModesWrite"
                    text: qsTr("Write")
                    onClicked: page.writeFields("othersModes", modesBox.fields())
                }
            }
        }
    }
}

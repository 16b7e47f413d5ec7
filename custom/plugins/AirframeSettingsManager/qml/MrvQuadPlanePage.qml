import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

import "qrc:/qml/Zavolta/FactControls"
import "MrvAirframeNames.js" as Names
import "qrc:/qml/Zavolta/Controls"

// The QuadPlane page of ArduPilot planes: fixed wing or VTOL, then the VTOL frame, transition, assistance,
// multirotor, return-to-launch and ESC calibration panels, and for tilt-rotors the tilt panels with the tilt
// servo outputs. Panels whose parameters the vehicle does not have yet are shown but locked until a reboot.
ColumnLayout {
    id: page
    objectName: "quadPlanePage"
    spacing: ScreenTools.defaultFontPixelHeight

    property var controller: null
    property var zvtPalette: null
    property var airframeSettings: null

    readonly property var vehicle: controller ? controller.vehicle : null
    readonly property color textColor: zvtPalette ? zvtPalette.text : "black"

    // The page's parameters, each null while the vehicle lacks it; filled when the vehicle adds it.
    property var qFrameClass: null
    property var qFrameType: null
    property var qEnable: null
    property var qTiltEnable: null
    property var qTranPitMax: null
    property var qTransitionMs: null
    property var qGuidedMode: null
    property var qTransDecel: null
    property var qAngleMax: null
    property var qTiltMask: null
    property var qTiltType: null
    property var qTiltRateDn: null
    property var qTiltRateUp: null
    property var qTiltThrDn: null
    property var qTiltThrUp: null
    property var qTiltMax: null
    property var qTiltYawAngle: null
    property var qTiltFixAngle: null
    property var qTiltFixGain: null
    property var qEscCal: null
    property var qAssistSpeed: null
    property var qAssistAngle: null
    property var qAssistAlt: null
    property var qRtlMode: null
    property var qOptions: null
    property var rtlRadius: null
    property var qLandFinalAlt: null
    property var qLandSpeed: null
    property var qFwLndAprRad: null
    property var qRtlAlt: null

    /// Parameter name → property, the alternative names after their first choice.
    readonly property var bindings: [
        ["Q_FRAME_CLASS", "qFrameClass"], ["Q_FRAME_TYPE", "qFrameType"], ["Q_ENABLE", "qEnable"],
        ["Q_TILT_ENABLE", "qTiltEnable"], ["Q_TRAN_PIT_MAX", "qTranPitMax"], ["Q_TRANSITION_MS", "qTransitionMs"],
        ["Q_GUIDED_MODE", "qGuidedMode"], ["Q_TRANS_DECEL", "qTransDecel"], ["Q_ANGLE_MAX", "qAngleMax"],
        ["Q_A_ANGLE_MAX", "qAngleMax"], ["Q_TILT_MASK", "qTiltMask"], ["Q_TILT_TYPE", "qTiltType"],
        ["Q_TILT_RATE_DN", "qTiltRateDn"], ["Q_TILT_RATE_UP", "qTiltRateUp"], ["Q_TILT_THR_DN", "qTiltThrDn"],
        ["Q_TILT_THR_UP", "qTiltThrUp"], ["Q_TILT_MAX", "qTiltMax"], ["Q_TILT_YAW_ANGLE", "qTiltYawAngle"],
        ["Q_TILT_FIX_ANGLE", "qTiltFixAngle"], ["Q_TILT_FIX_GAIN", "qTiltFixGain"], ["Q_ESC_CAL", "qEscCal"],
        ["Q_ASSIST_SPEED", "qAssistSpeed"], ["Q_ASSIST_ANGLE", "qAssistAngle"], ["Q_ASSIST_ALT", "qAssistAlt"],
        ["Q_RTL_MODE", "qRtlMode"], ["Q_OPTIONS", "qOptions"], ["RTL_RADIUS", "rtlRadius"],
        ["Q_LAND_FINAL_ALT", "qLandFinalAlt"], ["Q_LAND_SPEED", "qLandSpeed"], ["Q_LAND_FINAL_SPD", "qLandSpeed"],
        ["Q_FW_LND_APR_RAD", "qFwLndAprRad"], ["Q_RTL_ALT", "qRtlAlt"]
    ]

    readonly property bool quadPlaneOn: qEnable !== null && qEnable.rawValue > 0
    readonly property bool vtolUsable: qFrameClass !== null && qFrameType !== null
    readonly property bool tiltOn: quadPlaneOn && qTiltEnable !== null && qTiltEnable.rawValue > 0
    readonly property bool tiltUsable: qTiltMask !== null
    readonly property int motorCount: currentMotorCount()
    /// Q_ENABLE or Q_TILT_ENABLE changed while the page is open.
    property bool _conversionChanged: false

    readonly property var rtlModeNames: [qsTr("Fix Wing Always"), qsTr("FW approach, then QRTL"),
        qsTr("FW approach and Loiter down，then QRTL"), qsTr("QRTL Always"), qsTr("Pure multi-rotor mode")]
    readonly property var frameClassLabels: [qsTr("Undefined"), qsTr("Quad"), qsTr("Hexa"), qsTr("Octa"),
        qsTr("OctaQuad"), qsTr("Y6"), qsTr("Tri"), qsTr("Single/Dual"), qsTr("DodecaHexa"), qsTr("Deca"),
        qsTr("Scripting Matrix"), qsTr("Dynamic Scripting Matrix")]

    function _bind(name, fact) {
        for (var i = 0; i < bindings.length; i++) {
            if (bindings[i][0] === name && page[bindings[i][1]] === null) {
                page[bindings[i][1]] = fact
                return true
            }
        }
        return false
    }

    function _factAdded(fact) {
        if (!fact || !_bind(fact.name, fact)) {
            return
        }
        if (fact.name === "Q_TILT_MASK") {
            controller.updateTiltServoInfoModel()
        }
        if (["Q_FRAME_CLASS", "Q_FRAME_TYPE", "Q_TILT_ENABLE", "Q_TILT_TYPE"].indexOf(fact.name) >= 0) {
            updateStatus()
        }
    }

    /// Marks the plane's conversion to a QuadPlane as unfinished while its frame parameters are missing.
    function updateStatus() {
        if (!_conversionChanged || !airframeSettings) {
            return
        }
        var bit = AirframeSettingsStatus.FWToVtolStatusBitMask
        var unfinished = qEnable !== null && qEnable.rawValue > 0
                && (qFrameClass === null || qFrameType === null
                    || (qTiltEnable !== null && qTiltEnable.rawValue > 0 && qTiltType === null))
        airframeSettings.settingsStatus = unfinished ? (airframeSettings.settingsStatus | bit)
                                                     : (airframeSettings.settingsStatus & ~bit)
    }

    /// The motors of the QuadPlane frame; 0 while there is none.
    function currentMotorCount() {
        return qEnable !== null && qEnable.rawValue > 0 && qFrameClass !== null
                ? Names.quadPlaneMotorCount(qFrameClass.rawValue) : 0
    }

    /// Q_TILT_MASK keeps only the bits of the frame's motors.
    function trimTiltMask() {
        var count = currentMotorCount()
        if (!qTiltMask || count <= 0) {
            return
        }
        var mask = qTiltMask.rawValue & ((1 << count) - 1)
        if (mask !== qTiltMask.rawValue) {
            qTiltMask.rawValue = mask
        }
    }

    function chooseRtlMode(index) {
        if (qOptions) {
            var bit = 1 << 16
            qOptions.rawValue = index === 4 ? (qOptions.rawValue | bit) : (qOptions.rawValue & ~bit)
        }
        if (qRtlMode) {
            qRtlMode.rawValue = index === 4 ? 3 : index
        }
    }

    function toggleTiltBit(motor) {
        if (qTiltMask) {
            qTiltMask.rawValue = qTiltMask.rawValue ^ (1 << (motor - 1))
        }
    }

    Component.onCompleted: {
        for (var i = 0; i < bindings.length; i++) {
            if (page[bindings[i][1]] === null && controller.parameterExists(-1, bindings[i][0])) {
                page[bindings[i][1]] = controller.getParameterFact(-1, bindings[i][0], false)
            }
        }
        if (qTiltMask) {
            controller.updateTiltServoInfoModel()
        }
    }

    Connections {
        target: page.vehicle ? page.vehicle.parameterManager : null
        function onFactAdded(componentId, fact) { page._factAdded(fact) }
    }
    Connections {
        target: page.qEnable
        function onValueChanged(value) { page._conversionChanged = true; page.updateStatus() }
    }
    Connections {
        target: page.qTiltEnable
        function onValueChanged(value) { page._conversionChanged = true; page.updateStatus() }
    }
    Connections {
        target: page.qFrameClass
        function onValueChanged(value) { page.trimTiltMask() }
    }
    Connections {
        target: page.qTiltMask
        function onValueChanged(value) { page.controller.updateTiltServoInfoModel() }
    }

    component Heading: Label {
        textFormat: Text.PlainText
        font.bold: true
        color: page.textColor
    }

    component ParamRow: RowLayout {
        property string label
        property var fact: null
        visible: fact !== null
        spacing: ScreenTools.defaultFontPixelWidth
        Label {
            textFormat: Text.PlainText
            text: parent.label
            color: page.textColor
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
        }
        FactEditor { fact: parent.fact }
    }

    // A panel that stays visible but locked, with the reason on hover, until its parameters exist.
    component Panel: Rectangle {
        id: panel
        property string title
        property bool usable: true
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + ScreenTools.defaultFontPixelHeight * 2
        color: "transparent"
        border.color: Qt.rgba(0.5, 0.5, 0.5, 0.4)
        radius: ScreenTools.defaultFontPixelWidth / 2
        ColumnLayout {
            id: inner
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: ScreenTools.defaultFontPixelWidth
            enabled: panel.usable
            opacity: panel.usable ? 1 : 0.5
            spacing: ScreenTools.defaultFontPixelHeight / 3
            Heading { text: panel.title }
        }
        MouseArea {
            id: lockArea
            objectName: "lockedPanelHover"
            anchors.fill: parent
            visible: !panel.usable
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
        }
        Rectangle {
            objectName: "lockedPanelTip"
            visible: lockArea.visible && lockArea.containsMouse
            z: 10
            color: page.zvtPalette ? page.zvtPalette.window : "white"
            border.color: Qt.rgba(0.5, 0.5, 0.5, 0.8)
            width: tipText.implicitWidth + ScreenTools.defaultFontPixelWidth
            height: tipText.implicitHeight + ScreenTools.defaultFontPixelWidth
            x: Math.max(0, Math.min(lockArea.mouseX + ScreenTools.defaultFontPixelWidth, panel.width - width))
            y: Math.max(0, Math.min(lockArea.mouseY + ScreenTools.defaultFontPixelHeight, panel.height - height))
            Label {
                id: tipText
                anchors.centerIn: parent
                text: qsTr("Please reboot and then return to this page to continue completing the configuration")
                color: page.textColor
            }
        }
    }

    // Fixed wing or VTOL.
    Label {
        text: qsTr("Please select the corresponding fixed-wing type.")
        color: page.textColor
    }
    RowLayout {
        spacing: ScreenTools.defaultFontPixelWidth * 2
        Rectangle {
            objectName: "fixedWingTile"
            readonly property bool highlighted: !page.quadPlaneOn
            implicitWidth: ScreenTools.defaultFontPixelWidth * 30
            implicitHeight: fixedColumn.implicitHeight + ScreenTools.defaultFontPixelHeight
            color: highlighted ? "#aeebd0" : "transparent"
            border.color: highlighted ? "#07916D" : Qt.rgba(0.5, 0.5, 0.5, 0.4)
            ColumnLayout {
                id: fixedColumn
                anchors.centerIn: parent
                Label { text: qsTr("Fixed-Wing"); color: page.textColor; Layout.alignment: Qt.AlignHCenter }
                Image {
                    source: "qrc:/Plugins/AirframeSettingsManager/img/image_fixed_wing.png"
                    sourceSize.width: ScreenTools.defaultFontPixelWidth * 20
                    fillMode: Image.PreserveAspectFit
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: if (page.qEnable) { page.qEnable.rawValue = 0 }
            }
        }
        Rectangle {
            objectName: "vtolTile"
            readonly property bool highlighted: page.quadPlaneOn
            implicitWidth: ScreenTools.defaultFontPixelWidth * 30
            implicitHeight: vtolColumn.implicitHeight + ScreenTools.defaultFontPixelHeight
            color: highlighted ? "#aeebd0" : "transparent"
            border.color: highlighted ? "#07916D" : Qt.rgba(0.5, 0.5, 0.5, 0.4)
            ColumnLayout {
                id: vtolColumn
                anchors.centerIn: parent
                width: parent.width - ScreenTools.defaultFontPixelWidth
                Label { text: qsTr("VTOL"); color: page.textColor; Layout.alignment: Qt.AlignHCenter }
                Image {
                    source: "qrc:/Plugins/AirframeSettingsManager/img/image_vtol.png"
                    sourceSize.width: ScreenTools.defaultFontPixelWidth * 20
                    fillMode: Image.PreserveAspectFit
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    visible: parent.parent.highlighted
                    text: qsTr("Reminder:")
                    color: page.textColor
                }
                Label {
                    visible: parent.parent.highlighted
                    text: qsTr("After selecting the VTOL, please restart the vehicle and return to this page to continue configuring the VTOL function")
                    color: page.textColor
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (page.qEnable) {
                        page.qEnable.rawValue = 1
                    }
                    if (!page.controller.parameterExists(-1, "Q_FRAME_CLASS")) {
                        page.controller.refreshAllParameters()
                    }
                }
            }
        }
    }

    // The VTOL panels.
    ColumnLayout {
        objectName: "vtolPanels"
        visible: page.quadPlaneOn
        Layout.fillWidth: true
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Panel {
            objectName: "vtolFramePanel"
            title: qsTr("VTOL frame")
            usable: page.vtolUsable
            RowLayout {
                Label { text: qsTr("frame class"); color: page.textColor; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                PlainComboBox {
                    objectName: "qFrameClassCombo"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                    model: {
                        var names = page.qFrameClass ? page.qFrameClass.enumStrings : []
                        var labels = []
                        for (var i = 0; i < names.length; i++) {
                            labels.push(i < page.frameClassLabels.length ? page.frameClassLabels[i] : names[i])
                        }
                        return labels
                    }
                    currentIndex: page.qFrameClass ? page.qFrameClass.enumIndex : -1
                    onActivated: function (index) { page.qFrameClass.enumIndex = index }
                }
            }
            RowLayout {
                Label { text: qsTr("frame type"); color: page.textColor; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                ComboBox {
                    id: qFrameTypeCombo
                    objectName: "qFrameTypeCombo"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                    readonly property var entries: {
                        var list = Names.quadPlaneFrameTypes.slice()
                        if (page.qFrameType && Names.quadPlaneFrameTypeLabel(page.qFrameType.rawValue) === "") {
                            list.push({ value: page.qFrameType.rawValue, label: qsTr("Unknown: ") + page.qFrameType.rawValue })
                        }
                        return list
                    }
                    model: entries.map(function (entry) { return entry.label })
                    currentIndex: {
                        if (!page.qFrameType) {
                            return -1
                        }
                        for (var i = 0; i < entries.length; i++) {
                            if (entries[i].value === page.qFrameType.rawValue) {
                                return i
                            }
                        }
                        return -1
                    }
                    onActivated: function (index) { page.qFrameType.rawValue = entries[index].value }
                }
            }
            RowLayout {
                Label { text: qsTr("Tilt enable"); color: page.textColor; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                Switch {
                    objectName: "tiltEnableSwitch"
                    checked: page.qTiltEnable !== null && page.qTiltEnable.rawValue > 0
                    enabled: page.qTiltEnable !== null
                    onToggled: {
                        page.qTiltEnable.rawValue = checked ? 1 : 0
                        if (checked && (!page.controller.parameterExists(-1, "Q_TILT_TYPE")
                                        || !page.controller.parameterExists(-1, "Q_TILT_MASK"))) {
                            page.controller.refreshAllParameters()
                        }
                    }
                }
            }
        }

        Panel {
            title: qsTr("Transition to fixed-wing")
            usable: page.vtolUsable
            ParamRow { label: qsTr("Maximum pitch"); fact: page.qTranPitMax }
            ParamRow { label: qsTr("Transition time"); fact: page.qTransitionMs }
        }

        Panel {
            title: qsTr("Multi-rotor auxiliary trigger")
            usable: page.vtolUsable
            ParamRow { label: qsTr("Quadplane assistance speed"); fact: page.qAssistSpeed }
            ParamRow { label: qsTr("Quadplane assistance angle"); fact: page.qAssistAngle }
            ParamRow { label: qsTr("Quadplane assistance altitude"); fact: page.qAssistAlt }
        }

        Panel {
            title: qsTr("Multi-rotor mode")
            usable: page.vtolUsable
            RowLayout {
                visible: page.qGuidedMode !== null
                Label { text: qsTr("Enable VTOL in GUIDED mode"); color: page.textColor; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                Switch {
                    objectName: "guidedModeSwitch"
                    checked: page.qGuidedMode !== null && page.qGuidedMode.rawValue > 0
                    onToggled: page.qGuidedMode.rawValue = checked ? 1 : 0
                }
            }
            ParamRow { label: qsTr("Transition deceleration"); fact: page.qTransDecel }
            ParamRow { label: qsTr("Maximum angle"); fact: page.qAngleMax }
        }

        Panel {
            objectName: "vtolRtlPanel"
            title: qsTr("VTOL Return to Launch")
            usable: page.vtolUsable
            RowLayout {
                Label { text: qsTr("RTL Mode execution"); color: page.textColor; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                ComboBox {
                    objectName: "rtlModeCombo"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                    model: page.rtlModeNames
                    currentIndex: page.qRtlMode ? Names.rtlModeIndex(page.qRtlMode.rawValue, page.qOptions ? page.qOptions.rawValue : 0) : -1
                    onActivated: function (index) { page.chooseRtlMode(index) }
                }
            }
            RadiusChoice {
                visible: page.qRtlMode !== null && page.qRtlMode.rawValue === 1
                question: qsTr("QRTL Switch Timing  Same as Waypoint Radius of Home?")
                fact: page.rtlRadius
                objectName: "rtlRadiusChoice"
            }
            RadiusChoice {
                visible: page.qRtlMode !== null && page.qRtlMode.rawValue === 2
                question: qsTr("Loiter Descent Radius Same as Waypoint Radius?")
                fact: page.qFwLndAprRad
                objectName: "landApproachRadiusChoice"
            }
            ParamRow {
                visible: page.qRtlMode !== null && page.qRtlMode.rawValue === 2 && fact !== null
                label: qsTr("QRTL return altitude")
                fact: page.qRtlAlt
            }
            ParamRow {
                visible: page.qRtlMode !== null && page.qRtlMode.rawValue > 0 && fact !== null
                label: qsTr("Final land stage altitude")
                fact: page.qLandFinalAlt
            }
            ParamRow {
                visible: page.qRtlMode !== null && page.qRtlMode.rawValue > 0 && fact !== null
                label: qsTr("Final land stage descent speed")
                fact: page.qLandSpeed
            }
        }

        Panel {
            objectName: "escCalibrationPanel"
            visible: page.vtolUsable
            title: qsTr("ESC Calibration")
            RowLayout {
                Label { text: qsTr("ESC Calibration Mode"); color: page.textColor; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                ComboBox {
                    objectName: "escCalibrationCombo"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                    model: [qsTr("Disabled"), qsTr("ThrottleInput"), qsTr("FullInput")]
                    currentIndex: page.qEscCal ? page.qEscCal.rawValue : -1
                    enabled: page.qEscCal !== null
                    onActivated: function (index) { page.qEscCal.rawValue = index }
                }
            }
        }
    }

    // The tilt panels.
    ColumnLayout {
        objectName: "tiltPanels"
        visible: page.tiltOn
        Layout.fillWidth: true
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Panel {
            id: tiltDetail
            objectName: "tiltDetailPanel"
            title: qsTr("Tilt detail")
            usable: page.tiltUsable
            onVisibleChanged: if (visible) { page.trimTiltMask() }
            RowLayout {
                Label { text: qsTr("Tiltrotor mask"); color: page.textColor; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                Label { textFormat: Text.PlainText; objectName: "tiltMaskValue"; text: page.qTiltMask ? page.qTiltMask.valueString : ""; color: page.textColor }
            }
            GridLayout {
                columns: 5
                columnSpacing: ScreenTools.defaultFontPixelWidth
                rowSpacing: ScreenTools.defaultFontPixelWidth
                Repeater {
                    model: page.motorCount
                    delegate: Rectangle {
                        id: chip
                        required property int index
                        readonly property int motor: index + 1
                        readonly property bool tilted: page.qTiltMask !== null && (page.qTiltMask.rawValue & (1 << index)) !== 0
                        objectName: "tiltChip_" + motor
                        implicitWidth: ScreenTools.defaultFontPixelWidth * 6
                        implicitHeight: ScreenTools.defaultFontPixelHeight * 2
                        radius: height / 2
                        color: tilted ? "#07916D" : "transparent"
                        border.color: "#07916D"
                        Row {
                            anchors.centerIn: parent
                            spacing: 2
                            Image {
                                visible: chip.tilted
                                source: "qrc:/Plugins/AirframeSettingsManager/img/image_tilt_mask.svg"
                                sourceSize.height: ScreenTools.defaultFontPixelHeight
                            }
                            Label { textFormat: Text.PlainText; text: chip.motor; color: chip.tilted ? "white" : page.textColor }
                        }
                        MouseArea { anchors.fill: parent; onClicked: page.toggleTiltBit(chip.motor) }
                    }
                }
            }
            RowLayout {
                visible: page.qTiltType !== null
                Label { text: qsTr("Tiltrotor type"); color: page.textColor; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30 }
                ComboBox {
                    objectName: "tiltTypeCombo"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                    model: [qsTr("Continuous(such as:4+1)"), qsTr("Binary(such as:Tilting aircraft)"),
                        qsTr("VectoredYaw"), qsTr("Bicopter(such as:Tailsitter)")]
                    currentIndex: page.qTiltType ? page.qTiltType.rawValue : -1
                    onActivated: function (index) { page.qTiltType.rawValue = index }
                }
            }
            ParamRow { label: qsTr("Tiltrotor downwards tilt rate"); fact: page.qTiltRateDn }
            ParamRow { label: qsTr("Tiltrotor upwards tilt rate"); fact: page.qTiltRateUp }
            ParamRow { label: qsTr("Tiltrotor max angle"); fact: page.qTiltMax }
            ParamRow { label: qsTr("Tilt min angle for VTOL yaw"); fact: page.qTiltYawAngle }
            ParamRow { label: qsTr("Fixed wing tiltrotor angle"); fact: page.qTiltFixAngle }
            ParamRow { label: qsTr("Fixed wing tiltrotor gain"); fact: page.qTiltFixGain }
        }

        Panel {
            objectName: "tiltServoPanel"
            title: qsTr("Tilting servo channel configuration")
            usable: page.tiltUsable
            GridLayout {
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                Label { text: qsTr("Channel"); font.bold: true; color: page.textColor }
                Label { text: qsTr("Servo function"); font.bold: true; color: page.textColor }
            }
            Repeater {
                model: page.controller ? page.controller.tiltServoInfoModel : null
                delegate: RowLayout {
                    id: servoRow
                    required property var object
                    required property int index
                    spacing: ScreenTools.defaultFontPixelWidth * 2
                    PlainComboBox {
                        objectName: "tiltChannelCombo_" + servoRow.index
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                        model: servoRow.object.channelNames
                        currentIndex: servoRow.object.currentChannelIndex
                        onActivated: function (index) {
                            servoRow.object.currentChannelIndex = index
                            servoRow.object.setServoFunc()
                        }
                    }
                    PlainComboBox {
                        objectName: "tiltFuncCombo_" + servoRow.index
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                        model: servoRow.object.funcNames
                        currentIndex: servoRow.object.currentFuncIndex
                        onActivated: function (index) {
                            servoRow.object.currentFuncIndex = index
                            servoRow.object.setServoFunc()
                        }
                    }
                }
            }
        }
    }

    // A question whether a radius is the same as the waypoint radius: yes writes 0 and locks the field.
    component RadiusChoice: ColumnLayout {
        id: choice
        property string question
        property var fact: null
        property bool same: fact !== null && fact.rawValue === 0
        Label { textFormat: Text.PlainText; text: choice.question; color: page.textColor; wrapMode: Text.WordWrap; Layout.fillWidth: true }
        RowLayout {
            RadioButton {
                objectName: "sameYes"
                text: qsTr("Yes")
                checked: choice.same
                onClicked: {
                    choice.same = true
                    if (choice.fact) {
                        choice.fact.rawValue = 0
                    }
                }
            }
            RadioButton {
                objectName: "sameNo"
                text: qsTr("No")
                checked: !choice.same
                onClicked: choice.same = false
            }
        }
        Rectangle {
            visible: choice.fact !== null
            implicitWidth: radiusEditor.implicitWidth + 4
            implicitHeight: radiusEditor.implicitHeight + 4
            color: "transparent"
            border.width: 2
            border.color: !choice.same && choice.fact !== null && (choice.fact.rawValue === 0 || choice.fact.rawValue === -1)
                          ? "red" : "transparent"
            FactEditor {
                id: radiusEditor
                objectName: "radiusEditor"
                anchors.centerIn: parent
                fact: choice.fact
                enabled: !choice.same
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0
import Custom.Widgets 1.0
import "qrc:/qml/Zavolta/Controls"

// The ArduPilot "Safety" page: battery, radio and ground-station failsafes, the multicopter geofence, return to
// launch and landing (multicopter, plane and QuadPlane), QuadPlane assistance and the arming checks, each
// section shown while it fits the vehicle. Every control writes its parameter when changed.
Item {
    id: page
    objectName: "safetySetupPage"
    property var vehicleComponent: null

    readonly property var vehicle: controller.vehicle
    /// Changes whenever the vehicle adds parameters, so that sections waiting for them show.
    property int parameterRevision: 0

    function fact(name) {
        parameterRevision
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }
    function number(name, missing) {
        var f = fact(name)
        return f ? Number(f.value) : missing
    }

    readonly property bool roverFirmware: fact("MODE1") !== null
    // A plane is a VTOL while Q_ENABLE is on (read here, so that the sections follow it).
    readonly property bool vtol: vehicle !== null && ((vehicle.vtol && !vehicle.fixedWing)
                                                      || (vehicle.fixedWing && number("Q_ENABLE", 0) > 0))
    readonly property bool planeOrVtol: vehicle !== null && (vehicle.fixedWing || vtol)
    readonly property bool multiRotor: vehicle !== null && vehicle.multiRotor
    readonly property bool newNames: MrvApmParamNames.useNewNames(vehicle)
    readonly property string armingParam: newNames ? "ARMING_SKIPCHK" : "ARMING_CHECK"
    function paramName(oldName) {
        return MrvApmParamNames.name(vehicle, oldName)
    }

    FactPanelController { id: controller }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Connections {
        target: page.vehicle ? page.vehicle.parameterManager : null
        ignoreUnknownSignals: true
        function onFactAdded() { page.parameterRevision++ }
    }

    // ---- Controls

    component ParamLabel: Label {
        textFormat: Text.PlainText
        color: zvtPal.text
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
        wrapMode: Text.WordWrap
    }

    /// A parameter's text field, written when editing finishes; with alarm, red while enabled at 0 or -1.
    component ParamField: TextField {
        id: field
        property string param
        property bool alarm: false
        readonly property var fact: page.fact(param)
        readonly property bool alarmed: alarm && enabled && fact !== null
                                        && (Number(fact.value) === 0 || Number(fact.value) === -1)
        objectName: "safetyField_" + param
        visible: fact !== null
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
        text: fact ? fact.valueString : ""
        rightPadding: unitsLabel.implicitWidth + ScreenTools.defaultFontPixelWidth
        onEditingFinished: {
            if (fact && fact.validate(text, false) === "") {
                fact.value = text
            } else if (fact) {
                text = fact.valueString
            }
        }
        background: Rectangle {
            color: zvtPal.window
            border.width: field.alarmed ? 2 : 1
            border.color: field.alarmed ? "red" : Qt.rgba(zvtPal.text.r, zvtPal.text.g, zvtPal.text.b, 0.4)
            radius: 2
        }
        Label {
            textFormat: Text.PlainText
            id: unitsLabel
            anchors.right: parent.right
            anchors.rightMargin: ScreenTools.defaultFontPixelWidth / 2
            anchors.verticalCenter: parent.verticalCenter
            text: field.fact ? field.fact.units : ""
            color: zvtPal.text
            opacity: 0.7
        }
    }

    /// A choice among a parameter's enumerated values.
    component ParamChoice: PlainComboBox {
        property string param
        readonly property var fact: page.fact(param)
        objectName: "safetyChoice_" + param
        visible: fact !== null
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
        model: fact ? fact.enumStrings : []
        currentIndex: fact ? fact.enumIndex : -1
        onActivated: function (index) { fact.enumIndex = index }
    }

    /// "Yes" (the parameter at 0, same as the waypoint radius) or "No" with the parameter's field.
    component SameRadiusRow: RowLayout {
        id: sameRadius
        property string title
        property string param
        readonly property var fact: page.fact(param)
        property bool own: fact !== null && Number(fact.value) !== 0
        objectName: "safetySame_" + param
        visible: fact !== null
        ParamLabel { text: sameRadius.title }
        RadioButton {
            objectName: "sameYes"
            text: qsTr("Yes")
            checked: !sameRadius.own
            onClicked: {
                sameRadius.own = false
                sameRadius.fact.value = 0
            }
        }
        RadioButton {
            objectName: "sameNo"
            text: qsTr("No")
            checked: sameRadius.own
            onClicked: sameRadius.own = true
        }
        ParamField { param: sameRadius.param; alarm: true; enabled: sameRadius.own }
    }

    /// A titled box of the page, shown while its condition holds.
    component Section: GroupBox {
        Layout.alignment: Qt.AlignTop
        width: Math.max(implicitWidth, ScreenTools.defaultFontPixelWidth * 50)
    }

    /// The failsafe triggers of one battery (prefix "BATT" or "BATT2").
    component BatterySection: Section {
        id: battery
        property string prefix
        readonly property bool hasFailsafes: page.fact(prefix + "_CAPACITY") !== null
        objectName: "safety" + prefix
        visible: page.fact(prefix + "_MONITOR") !== null && page.number(prefix + "_MONITOR", 0) !== 0
        GridLayout {
            columns: 2
            visible: battery.hasFailsafes
            ParamLabel { text: qsTr("Low action:") }
            ParamChoice { param: battery.prefix + "_FS_LOW_ACT" }
            ParamLabel { text: qsTr("Critical action:") }
            ParamChoice { param: battery.prefix + "_FS_CRT_ACT" }
            ParamLabel { text: qsTr("Low voltage threshold:") }
            ParamField { param: battery.prefix + "_LOW_VOLT" }
            ParamLabel { text: qsTr("Critical voltage threshold:") }
            ParamField { param: battery.prefix + "_CRT_VOLT" }
            ParamLabel { text: qsTr("Low mAh threshold:") }
            ParamField { param: battery.prefix + "_LOW_MAH" }
            ParamLabel { text: qsTr("Critical mAh threshold:") }
            ParamField { param: battery.prefix + "_CRT_MAH" }
        }
        ColumnLayout {
            visible: !battery.hasFailsafes
            Label { text: qsTr("Requires vehicle reboot"); color: zvtPal.text }
            Button {
                objectName: "safetyReboot_" + battery.prefix
                text: qsTr("Reboot vehicle")
                onClicked: page.vehicle.rebootVehicle()
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        contentWidth: availableWidth
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        bottomPadding: ScreenTools.defaultFontPixelHeight * 6

        ColumnLayout {
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight / 2

            MrvAirframeRebootTip {
                vehicle: page.vehicle
                allowed: !page.multiRotor
                Layout.fillWidth: true
            }

            Flow {
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth

                BatterySection { prefix: "BATT"; title: qsTr("Battery1 Failsafe Triggers") }
                BatterySection { prefix: "BATT2"; title: qsTr("Battery2 Failsafe Triggers") }

                Section {
                    objectName: "safetyPlaneFailsafe"
                    title: qsTr("Failsafe Triggers")
                    visible: page.planeOrVtol
                    GridLayout {
                        columns: 2
                        CheckBox {
                            id: throttleFailsafe
                            objectName: "safetyThrottleFailsafe"
                            text: qsTr("Throttle PWM threshold:")
                            checked: page.number("THR_FAILSAFE", 0) === 1
                            enabled: page.fact("THR_FAILSAFE") !== null
                            onClicked: page.fact("THR_FAILSAFE").value = checked ? 1 : 0
                        }
                        ParamField { param: "THR_FS_VALUE"; enabled: throttleFailsafe.checked }
                        CheckBox {
                            objectName: "safetyGcsFailsafe"
                            text: qsTr("GCS failsafe")
                            checked: page.number("FS_GCS_ENABL", 0) !== 0
                            enabled: page.fact("FS_GCS_ENABL") !== null
                            onClicked: page.fact("FS_GCS_ENABL").value = checked ? 1 : 0
                        }
                    }
                }

                Section {
                    objectName: "safetyRoverFailsafe"
                    title: qsTr("Failsafe Triggers")
                    visible: page.roverFirmware
                    GridLayout {
                        columns: 2
                        ParamLabel { text: qsTr("Ground Station failsafe:") }
                        ParamChoice { param: "FS_GCS_ENABLE" }
                        ParamLabel { text: qsTr("Throttle failsafe:") }
                        ParamChoice { param: "FS_THR_ENABLE" }
                        ParamLabel { text: qsTr("PWM threshold:") }
                        ParamField { param: "FS_THR_VALUE" }
                        ParamLabel { text: qsTr("Failsafe Crash Check:") }
                        ParamChoice { param: "FS_CRASH_CHECK" }
                    }
                }

                Section {
                    objectName: "safetyCopterFailsafe"
                    title: qsTr("General Failsafe Triggers")
                    visible: page.multiRotor
                    GridLayout {
                        columns: 2
                        ParamLabel { text: qsTr("Ground Station failsafe:") }
                        ParamChoice { param: "FS_GCS_ENABLE" }
                        ParamLabel { text: qsTr("Throttle failsafe:") }
                        ComboBox {
                            objectName: "safetyCopterThrottleFailsafe"
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                            model: [qsTr("Disabled"), qsTr("Always RTL"), qsTr("Continue with Mission in Auto Mode"), qsTr("Always Land")]
                            currentIndex: page.number("FS_THR_ENABLE", -1)
                            enabled: page.fact("FS_THR_ENABLE") !== null
                            onActivated: function (index) { page.fact("FS_THR_ENABLE").value = index }
                        }
                        ParamLabel { text: qsTr("PWM threshold:") }
                        ParamField { param: "FS_THR_VALUE" }
                    }
                }

                Section {
                    id: geoFence
                    objectName: "safetyGeoFence"
                    title: qsTr("GeoFence")
                    visible: page.multiRotor
                    readonly property int fenceType: page.number("FENCE_TYPE", 0)
                    function setBit(bit, set) {
                        page.fact("FENCE_TYPE").value = set ? (fenceType | bit) : (fenceType & ~bit)
                    }
                    ColumnLayout {
                        CheckBox {
                            id: fenceEnabled
                            objectName: "safetyFenceEnable"
                            text: qsTr("Enabled")
                            checked: page.number("FENCE_ENABLE", 0) !== 0
                            enabled: page.fact("FENCE_ENABLE") !== null
                            onClicked: page.fact("FENCE_ENABLE").value = checked ? 1 : 0
                        }
                        GridLayout {
                            columns: 2
                            enabled: fenceEnabled.checked
                            CheckBox {
                                objectName: "safetyFenceAltitude"
                                text: qsTr("Maximum altitude")
                                checked: (geoFence.fenceType & 1) !== 0
                                onClicked: geoFence.setBit(1, checked)
                            }
                            ParamField { param: "FENCE_ALT_MAX" }
                            CheckBox {
                                objectName: "safetyFenceCircle"
                                text: qsTr("Circle centered on Home")
                                checked: (geoFence.fenceType & 2) !== 0
                                onClicked: geoFence.setBit(2, checked)
                            }
                            ParamField { param: "FENCE_RADIUS" }
                            CheckBox {
                                objectName: "safetyFencePolygon"
                                text: qsTr("Inclusion/Exclusion Circles+Polygons")
                                checked: (geoFence.fenceType & 4) !== 0
                                onClicked: geoFence.setBit(4, checked)
                                Layout.columnSpan: 2
                            }
                            ParamLabel { text: qsTr("Breach action") }
                            ParamChoice { param: "FENCE_ACTION" }
                            ParamLabel { text: qsTr("Fence margin") }
                            ParamField { param: "FENCE_MARGIN" }
                        }
                    }
                }

                Section {
                    id: copterRtl
                    objectName: "safetyCopterRtl"
                    title: qsTr("Return to Launch")
                    visible: page.multiRotor
                    readonly property string altitudeParam: page.paramName("RTL_ALT")
                    readonly property string finalParam: page.paramName("RTL_ALT_FINAL")
                    property bool specifiedAltitude: page.number(altitudeParam, 0) !== 0
                    property bool landTo: page.number(finalParam, 0) !== 0
                    GridLayout {
                        columns: 2
                        RadioButton {
                            objectName: "safetyRtlCurrentAltitude"
                            text: qsTr("Return at current altitude")
                            checked: !copterRtl.specifiedAltitude
                            onClicked: {
                                copterRtl.specifiedAltitude = false
                                page.fact(copterRtl.altitudeParam).value = 0
                            }
                            Layout.columnSpan: 2
                        }
                        RadioButton {
                            objectName: "safetyRtlSpecifiedAltitude"
                            text: qsTr("Return at specified altitude:")
                            checked: copterRtl.specifiedAltitude
                            onClicked: copterRtl.specifiedAltitude = true
                        }
                        ParamField { param: copterRtl.altitudeParam; alarm: true; enabled: copterRtl.specifiedAltitude }
                        CheckBox {
                            id: loiter
                            objectName: "safetyRtlLoiter"
                            text: qsTr("Loiter above Home for:")
                            checked: page.number("RTL_LOIT_TIME", 0) > 0
                            enabled: page.fact("RTL_LOIT_TIME") !== null
                            onClicked: page.fact("RTL_LOIT_TIME").value = checked ? 60000 : 0
                        }
                        ParamField { param: "RTL_LOIT_TIME"; alarm: true; enabled: loiter.checked }
                        RadioButton {
                            objectName: "safetyRtlLand"
                            text: qsTr("Land on the ground")
                            checked: !copterRtl.landTo
                            onClicked: {
                                copterRtl.landTo = false
                                page.fact(copterRtl.finalParam).value = 0
                            }
                            Layout.columnSpan: 2
                        }
                        RadioButton {
                            objectName: "safetyRtlLandTo"
                            text: qsTr("Land to")
                            checked: copterRtl.landTo
                            onClicked: copterRtl.landTo = true
                        }
                        RowLayout {
                            ParamField { param: copterRtl.finalParam; alarm: true; enabled: copterRtl.landTo }
                            Label { text: qsTr("Then, manual control"); color: zvtPal.text }
                        }
                    }
                }

                Section {
                    id: copterLand
                    objectName: "safetyCopterLand"
                    title: qsTr("Land")
                    visible: page.multiRotor
                    readonly property string highSpeedParam: page.paramName("LAND_SPEED_HIGH")
                    property bool ownSpeed: page.number(highSpeedParam, 0) !== 0
                    GridLayout {
                        columns: 2
                        ParamLabel { text: qsTr("Continue to use the descent speed at the waypoint:"); Layout.columnSpan: 2 }
                        RadioButton {
                            objectName: "safetyLandUse"
                            text: qsTr("Use")
                            checked: !copterLand.ownSpeed
                            onClicked: {
                                copterLand.ownSpeed = false
                                page.fact(copterLand.highSpeedParam).value = 0
                            }
                            Layout.columnSpan: 2
                        }
                        RadioButton {
                            objectName: "safetyLandNotUse"
                            text: qsTr("Not use")
                            checked: copterLand.ownSpeed
                            onClicked: copterLand.ownSpeed = true
                        }
                        ParamField { param: copterLand.highSpeedParam; alarm: true; enabled: copterLand.ownSpeed }
                        ParamLabel { text: qsTr("Final stage alt:") }
                        ParamField { param: page.paramName("LAND_ALT_LOW"); alarm: true }
                        ParamLabel { text: qsTr("Final stage speed:") }
                        ParamField { param: page.paramName("LAND_SPEED"); alarm: true }
                    }
                }

                Section {
                    id: planeRtl
                    objectName: "safetyPlaneRtl"
                    title: qsTr("Return to Launch")
                    visible: page.planeOrVtol
                    readonly property string altitudeParam: page.fact("ALT_HOLD_RTL") !== null ? "ALT_HOLD_RTL" : "RTL_ALTITUDE"
                    property bool specifiedAltitude: page.number(altitudeParam, -1) >= 0
                    GridLayout {
                        columns: 2
                        RadioButton {
                            objectName: "safetyPlaneRtlCurrent"
                            text: qsTr("Return at current altitude")
                            checked: !planeRtl.specifiedAltitude
                            onClicked: {
                                planeRtl.specifiedAltitude = false
                                page.fact(planeRtl.altitudeParam).value = -1
                            }
                            Layout.columnSpan: 2
                        }
                        RadioButton {
                            objectName: "safetyPlaneRtlSpecified"
                            text: qsTr("Return at specified altitude:")
                            checked: planeRtl.specifiedAltitude
                            onClicked: planeRtl.specifiedAltitude = true
                        }
                        ParamField { param: planeRtl.altitudeParam; alarm: true; enabled: planeRtl.specifiedAltitude }
                        SameRadiusRow {
                            title: qsTr("RTL Loiter Radius Same as Waypoint Radius of Home?")
                            param: "RTL_RADIUS"
                            Layout.columnSpan: 2
                        }
                    }
                }

                Section {
                    id: vtolRtl
                    objectName: "safetyVtolRtl"
                    title: qsTr("VTOL Return to Launch")
                    visible: page.vtol
                    readonly property int rtlMode: page.number("Q_RTL_MODE", 0)
                    readonly property int options: page.number("Q_OPTIONS", 0)
                    readonly property int pureMultirotorBit: 1 << 16
                    readonly property int shownIndex: rtlMode < 3 ? rtlMode : ((options & pureMultirotorBit) !== 0 ? 4 : 3)
                    function choose(index) {
                        var optionsFact = page.fact("Q_OPTIONS")
                        if (optionsFact) {
                            optionsFact.value = index === 4 ? (options | pureMultirotorBit) : (options & ~pureMultirotorBit)
                        }
                        page.fact("Q_RTL_MODE").value = Math.min(index, 3)
                    }
                    GridLayout {
                        columns: 2
                        ParamLabel { text: qsTr("RTL Mode execution:") }
                        ComboBox {
                            objectName: "qrtlModeCombo"
                            enabled: page.fact("Q_RTL_MODE") !== null
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                            model: [qsTr("Fix Wing Always"), qsTr("FW approach, then QRTL"),
                                    qsTr("FW approach and Loiter down，then QRTL"), qsTr("QRTL Always"),
                                    qsTr("Pure multi-rotor mode")]
                            currentIndex: vtolRtl.shownIndex
                            onActivated: function (index) { vtolRtl.choose(index) }
                        }
                        SameRadiusRow {
                            visible: vtolRtl.rtlMode === 1 && fact !== null
                            title: qsTr("QRTL Switch Timing  Same as Waypoint Radius of Home?")
                            param: "RTL_RADIUS"
                            Layout.columnSpan: 2
                        }
                        SameRadiusRow {
                            visible: vtolRtl.rtlMode === 2 && fact !== null
                            title: qsTr("Loiter Descent Radius Same as Waypoint Radius?")
                            param: "Q_FW_LND_APR_RAD"
                            Layout.columnSpan: 2
                        }
                        ParamLabel { visible: vtolRtl.rtlMode === 2; text: qsTr("QRTL return altitude:") }
                        ParamField { visible: vtolRtl.rtlMode === 2 && fact !== null; param: "Q_RTL_ALT"; alarm: true }
                        ParamLabel { visible: vtolRtl.rtlMode > 0; text: qsTr("Final land stage altitude:") }
                        ParamField { visible: vtolRtl.rtlMode > 0 && fact !== null; param: "Q_LAND_FINAL_ALT"; alarm: true }
                        ParamLabel { visible: vtolRtl.rtlMode > 0; text: qsTr("Final land stage descent speed:") }
                        ParamField {
                            visible: vtolRtl.rtlMode > 0 && fact !== null
                            param: page.fact("Q_LAND_SPEED") !== null ? "Q_LAND_SPEED" : "Q_LAND_FINAL_SPD"
                            alarm: true
                        }
                    }
                }

                Section {
                    objectName: "safetyVtolAssist"
                    title: qsTr("Multi-rotor auxiliary trigger")
                    visible: page.vtol
                    GridLayout {
                        columns: 2
                        ParamLabel { text: qsTr("Quadplane assistance speed:") }
                        ParamField { param: "Q_ASSIST_SPEED" }
                        ParamLabel { text: qsTr("Quadplane assistance angle:") }
                        ParamField { param: "Q_ASSIST_ANGLE" }
                        ParamLabel { text: qsTr("Quadplane assistance altitude:") }
                        ParamField { param: "Q_ASSIST_ALT" }
                    }
                }

                Section {
                    id: armingSection
                    objectName: "safetyArming"
                    title: qsTr("Arming Checks")
                    readonly property var armingFact: page.fact(page.armingParam)
                    ColumnLayout {
                        Label {
                            objectName: "safetySkipNote"
                            visible: page.newNames
                            textFormat: Text.RichText
                            text: qsTr("Please select the items <a style=\"color: %1\";>you wish to skip</a> from the list of checks").arg(zvtPal.colorOrange)
                            color: zvtPal.text
                        }
                        MrvArmingCheckFactBitmask {
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 60
                            fact: armingSection.armingFact
                            allEntry: !page.newNames
                            labels: page.newNames
                                    ? ["Barometer", "Compass", "GPS lock", "INS", "Parameters", "RC Channels", "Board voltage",
                                       "Battery Level", "Logging Available", "Hardware safety switch", "GPS Configuration",
                                       "System", "Mission", "Rangefinder", "Camera", "AuxAuth", "VisualOdometry", "FFT"]
                                    : ["All", "Barometer", "Compass", "GPS lock", "INS", "Parameters", "RC Channels",
                                       "Board voltage", "Battery Level", "Airspeed", "Logging Available",
                                       "Hardware safety switch", "GPS Configuration", "System", "Mission", "Rangefinder",
                                       "Camera", "AuxAuth", "VisualOdometry", "FFT"]
                        }
                        Label {
                            objectName: "safetyArmingWarning"
                            visible: armingSection.armingFact !== null
                                     && Number(armingSection.armingFact.value) !== (page.newNames ? 0 : 1)
                            text: qsTr("Warning: Turning off arming checks can lead to loss of Vehicle control.")
                            color: zvtPal.colorOrange
                        }
                    }
                }
            }
        }
    }
}

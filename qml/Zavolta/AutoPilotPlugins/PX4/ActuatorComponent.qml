import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"
import "../../Controls"

// The PX4 actuator page on the vehicle's actuator model: the mixer geometry with its picture and motor
// identification, the test sliders behind a safety switch, the actuator actions and the outputs.
Item {
    id: root
    objectName: "actuatorSetup"
    property var vehicleComponent: null

    FactPanelController { id: controller }
    ZvtPalette { id: zvtPal }

    readonly property var actuators: controller.vehicle ? controller.vehicle.actuators : null
    readonly property var mixer: actuators ? actuators.mixer : null
    readonly property var actuatorTest: actuators ? actuators.actuatorTest : null
    readonly property bool assigning: actuators !== null && actuators.motorAssignmentActive
    property bool showAdvanced: false

    // One cell of a table: the fact's editor, or the note that the vehicle lacks the parameter.
    component Cell: Item {
        property var fact: null
        implicitWidth: Math.max(editor.implicitWidth, missing.implicitWidth)
        implicitHeight: Math.max(editor.implicitHeight, missing.implicitHeight)
        FactEditor { id: editor; fact: parent.fact; visible: parent.fact !== null }
        Label { id: missing; text: qsTr("(Param not available)"); visible: parent.fact === null }
    }

    // A channel table: a header of column labels, then one row per channel with one editor per cell.
    component ChannelTable: ColumnLayout {
        property var configs: null
        property var channels: null
        readonly property real cellWidth: ScreenTools.defaultFontPixelWidth * 18
        RowLayout {
            Label { text: ""; Layout.preferredWidth: parent.parent.cellWidth }
            Repeater {
                model: configs
                Label {
                    textFormat: Text.PlainText
                    text: object.label
                    visible: object.visible && (root.showAdvanced || !object.advanced)
                    Layout.preferredWidth: parent.parent.cellWidth
                }
            }
        }
        Repeater {
            model: channels
            RowLayout {
                readonly property var channel: object
                Label { textFormat: Text.PlainText; text: channel.label; Layout.preferredWidth: parent.parent.cellWidth }
                Repeater {
                    model: channel.configInstances
                    Cell {
                        visible: object.config.visible && (root.showAdvanced || !object.config.advanced)
                        opacity: object.visible === undefined || object.visible ? 1 : 0
                        enabled: object.enabled === undefined || object.enabled
                        fact: object.fact
                        Layout.preferredWidth: parent.parent.cellWidth
                    }
                }
            }
        }
    }

    ScrollView {
        objectName: "actuatorScroll"
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight

            CheckBox { text: qsTr("Advanced"); checked: root.showAdvanced; onClicked: root.showAdvanced = checked }

            // ---- Geometry
            ColumnLayout {
                visible: root.mixer !== null
                enabled: root.actuatorTest && !safetySwitch.checked && !root.assigning
                RowLayout {
                    Label {
                        textFormat: Text.PlainText
                        text: qsTr("Geometry") + (root.mixer && root.mixer.title !== "" ? ": " + root.mixer.title : "")
                        font.bold: true
                    }
                    Label {
                        // The vehicle's address stays out of the markup.
                        textFormat: Text.StyledText
                        visible: root.mixer && root.mixer.helpUrl !== ""
                        text: "<a href=\"help\">?</a>"
                        onLinkActivated: Qt.openUrlExternally(root.mixer.helpUrl)
                    }
                }
                Repeater {
                    model: root.mixer ? root.mixer.groups : []
                    ColumnLayout {
                        readonly property var group: object
                        RowLayout {
                            Label { textFormat: Text.PlainText; text: group.label }
                            Cell { visible: group.countParam !== null; fact: group.countParam ? group.countParam.fact : null }
                        }
                        ChannelTable { configs: group.channelConfigs; channels: group.channels }
                        Repeater {
                            model: group.configParams
                            RowLayout {
                                visible: root.showAdvanced || !object.advanced
                                Label { textFormat: Text.PlainText; text: object.label }
                                Cell { fact: object.fact }
                            }
                        }
                    }
                }
            }

            Image {
                id: geometryImage
                objectName: "geometryImage"
                visible: root.actuators !== null && root.actuators.isMultirotor
                Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 20
                Layout.preferredHeight: Layout.preferredWidth
                sourceSize.width: Layout.preferredWidth
                sourceSize.height: Layout.preferredHeight
                cache: false
                source: root.actuators ? "image://actuators/geometry" + (root.actuators.imageRefreshFlag ? "1" : "0") : ""
                MouseArea {
                    anchors.fill: parent
                    onClicked: function (mouse) { root.actuators.imageClicked(Qt.size(width, height), mouse.x, mouse.y) }
                }
            }

            RowLayout {
                visible: root.actuators !== null && root.actuators.isMultirotor
                Button {
                    objectName: "identifyMotors"
                    text: qsTr("Identify & Assign Motors")
                    visible: !root.assigning
                    enabled: root.actuators && root.actuators.motorAssignmentEnabled && !safetySwitch.checked
                    onClicked: {
                        if (root.actuators.initMotorAssignment()) {
                            assignmentDialog.open()
                        } else {
                            errorDialog.open()
                        }
                    }
                }
                Button { text: qsTr("Spin Motor Again"); visible: root.assigning; onClicked: root.actuators.spinCurrentMotor() }
                Button { text: qsTr("Abort"); visible: root.assigning; onClicked: root.actuators.abortMotorAssignment() }
            }

            // ---- Actuator testing
            ColumnLayout {
                visible: root.actuatorTest !== null
                Label { text: qsTr("Actuator Testing"); font.bold: true }
                Switch {
                    id: safetySwitch
                    objectName: "actuatorSafetySwitch"
                    enabled: !root.assigning && root.actuatorTest && !root.actuatorTest.hadFailure
                    text: checked ? qsTr("Careful: Actuator sliders are enabled") : qsTr("Propellers are removed - Enable sliders")
                    onCheckedChanged: if (root.actuatorTest) root.actuatorTest.setActive(checked)
                    Connections {
                        target: root.actuatorTest
                        function onHadFailureChanged() { safetySwitch.checked = false }
                    }
                }
                RowLayout {
                    // "All Motors" moves every motor slider to its own position; they send for themselves.
                    ColumnLayout {
                        visible: allMotors.actuator !== null
                        Slider {
                            id: allMotors
                            objectName: "actuatorSliderAllMotors"
                            readonly property var actuator: root.actuatorTest ? root.actuatorTest.allMotorsActuator : null
                            readonly property real snap: actuator ? (actuator.max - actuator.min) * 0.1 : 0
                            orientation: Qt.Vertical
                            enabled: safetySwitch.checked
                            from: actuator ? actuator.min - snap : 0
                            to: actuator ? actuator.max : 1
                            value: !actuator || isNaN(actuator.defaultValue) ? from : actuator.defaultValue
                            onMoved: {
                                for (var i = 0; i < sliders.count; i++) {
                                    var motor = sliders.itemAt(i)
                                    if (motor && motor.actuator.isMotor) {
                                        motor.follow(position)
                                    }
                                }
                            }
                        }
                        Label { textFormat: Text.PlainText; text: allMotors.actuator ? allMotors.actuator.label : "" }
                    }
                    Rectangle {
                        visible: allMotors.actuator !== null
                        Layout.fillHeight: true
                        width: 1
                        color: zvtPal.text
                        opacity: 0.3
                    }
                    Repeater {
                        id: sliders
                        model: root.actuatorTest ? root.actuatorTest.actuators : []
                        ColumnLayout {
                            readonly property var actuator: object
                            readonly property real snap: (actuator.max - actuator.min) * 0.1
                            /// Moves the slider to this position of its range, as "All Motors" does, and sends it.
                            function follow(position) {
                                slider.value = slider.from + position * (slider.to - slider.from)
                                send()
                            }
                            function send() {
                                if (slider.value < actuator.min) {
                                    if (isNaN(actuator.defaultValue)) {
                                        root.actuatorTest.stopControl(index)
                                    } else {
                                        root.actuatorTest.setChannelTo(index, actuator.defaultValue)
                                    }
                                } else {
                                    root.actuatorTest.setChannelTo(index, slider.value)
                                }
                            }
                            Slider {
                                id: slider
                                objectName: "actuatorSlider" + index
                                orientation: Qt.Vertical
                                enabled: safetySwitch.checked
                                from: actuator.min - snap
                                to: actuator.max
                                value: isNaN(actuator.defaultValue) ? from : actuator.defaultValue
                                onMoved: parent.send()
                            }
                            Timer {
                                interval: 50
                                repeat: true
                                running: slider.pressed || (actuator.isMotor && allMotors.pressed)
                                onTriggered: parent.send()
                            }
                            Label { textFormat: Text.PlainText; text: actuator.label }
                        }
                    }
                }
            }

            // ---- Actions
            RowLayout {
                Repeater {
                    model: root.actuators ? root.actuators.actuatorActions : []
                    PlainButton {
                        readonly property var actionGroup: object
                        text: actionGroup.label
                        enabled: !safetySwitch.checked && !root.assigning
                        onClicked: actionMenu.open()
                        ZvtMenu {
                            id: actionMenu
                            Repeater {
                                model: actionGroup.actions
                                PlainMenuItem { text: object.label; onTriggered: object.trigger() }
                            }
                        }
                    }
                }
            }

            // ---- Outputs
            Label { text: qsTr("Actuator Outputs"); font.bold: true }
            Label {
                visible: root.actuators !== null && root.actuators.hasUnsetRequiredFunctions
                text: qsTr("One or more actuator still needs to be assigned to an output.")
                color: zvtPal.warningText
            }
            TabBar {
                id: outputTabs
                Repeater {
                    model: root.actuators ? root.actuators.actuatorOutputs : []
                    PlainTabButton { text: object.label; width: implicitWidth }
                }
                onCurrentIndexChanged: if (root.actuators) root.actuators.selectActuatorOutput(currentIndex)
            }
            ColumnLayout {
                readonly property var output: root.actuators ? root.actuators.selectedActuatorOutput : null
                visible: output !== null
                RowLayout {
                    visible: parent.output && parent.output.enableParam !== null
                    Label { textFormat: Text.PlainText; text: parent.parent.output && parent.parent.output.enableParam ? parent.parent.output.enableParam.label : "" }
                    Cell { fact: parent.parent.output && parent.parent.output.enableParam ? parent.parent.output.enableParam.fact : null }
                }
                Repeater {
                    model: parent.output && parent.output.groupsVisible ? parent.output.subgroups : []
                    ColumnLayout {
                        readonly property var subgroup: object
                        RowLayout {
                            Label { textFormat: Text.PlainText; text: subgroup.label; font.bold: true; visible: subgroup.label !== "" }
                            Cell { visible: subgroup.primaryParam !== null; fact: subgroup.primaryParam ? subgroup.primaryParam.fact : null }
                        }
                        ChannelTable { configs: subgroup.channelConfigs; channels: subgroup.channels }
                        Repeater {
                            model: subgroup.configParams
                            RowLayout { Label { textFormat: Text.PlainText; text: object.label } Cell { fact: object.fact } }
                        }
                    }
                }
                Repeater {
                    model: parent.output ? parent.output.configParams : []
                    RowLayout { Label { textFormat: Text.PlainText; text: object.label } Cell { fact: object.fact } }
                }
                Repeater {
                    model: parent.output ? parent.output.notes : []
                    Label { textFormat: Text.PlainText; text: modelData; color: zvtPal.warningText; wrapMode: Text.WordWrap }
                }
            }
        }
    }

    MessageDialog {
        id: assignmentDialog
        title: qsTr("Motor Order Identification and Assignment")
        text: root.actuators ? root.actuators.motorAssignmentMessage : ""
        buttons: MessageDialog.Ok | MessageDialog.Cancel
        onAccepted: root.actuators.startMotorAssignment()
    }
    MessageDialog {
        id: errorDialog
        title: qsTr("Error")
        text: root.actuators ? root.actuators.motorAssignmentMessage : ""
        buttons: MessageDialog.Ok
    }
}

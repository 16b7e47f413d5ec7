import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The vehicle setup screen: a button per setup page of the vehicle's autopilot plug-in, the summary of the pages
// first. A page waits for its prerequisite page and is locked while the vehicle is armed or flying, unless the
// page allows it.
Rectangle {
    id: root
    color: zvtPal.window

    property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    property var autopilotPlugin: vehicle ? vehicle.autopilotPlugin : null
    readonly property bool parametersReady: vehicle !== null && vehicle.parameterManager.parametersReady
    readonly property var components: autopilotPlugin && parametersReady ? autopilotPlugin.vehicleComponents : []

    /// The page shown, or null for the summary.
    property var currentComponent: null
    /// The joystick page, shown while a joystick is attached; it stands in the place of a component.
    readonly property var joystickPage: ({ name: qsTr("Joystick"), allowSetupWhileArmed: false, allowSetupWhileFlying: false })
    /// The prerequisite text shown instead of the current page; empty when the page is shown.
    property string prerequisiteText: ""
    readonly property bool pageLocked: currentComponent !== null && vehicle !== null
                                       && ((vehicle.armed && !currentComponent.allowSetupWhileArmed)
                                           || (vehicle.flying && !vehicle.rover && !currentComponent.allowSetupWhileFlying))

    function showSummary() {
        currentComponent = null
        prerequisiteText = ""
        pageLoader.source = ""
    }

    function showComponent(component) {
        currentComponent = component
        var prerequisite = autopilotPlugin ? autopilotPlugin.prerequisiteSetup(component) : ""
        if (prerequisite !== "") {
            prerequisiteText = qsTr("%1 setup must be completed prior to %2 setup.").arg(prerequisite).arg(component.name)
            pageLoader.source = ""
        } else {
            prerequisiteText = ""
            pageLoader.setSource(component.setupSource, { vehicleComponent: component })
        }
    }

    function showJoystick() {
        showPage(joystickPage, "qrc:/qml/Zavolta/VehicleSetup/JoystickConfig.qml")
    }

    /// The firmware page, offered also without a vehicle; the parameter page, once the parameters are loaded.
    readonly property var firmwarePage: ({ name: qsTr("Firmware"), allowSetupWhileArmed: false, allowSetupWhileFlying: false })
    readonly property var parametersPage: ({ name: qsTr("Parameters"), allowSetupWhileArmed: true, allowSetupWhileFlying: true })
    readonly property bool showFirmware: Zavolta.corePlugin !== null && Zavolta.corePlugin.options.showFirmwareUpgrade

    function showPage(page, source) {
        currentComponent = page
        prerequisiteText = ""
        pageLoader.source = source
    }
    function openFirmware() {
        if (currentComponent !== firmwarePage) {
            pageLoader.source = ""
            prerequisiteText = ""
            currentComponent = firmwarePage
        }
        _syncFirmwarePage()
    }
    // The firmware page runs only while it is on screen and not locked: opened while the vehicle is armed it shows
    // the lock and searches for no board, and once left or locked it ends its search, which gives the links back.
    // An upgrade under way is left to finish.
    readonly property bool _firmwareRuns: currentComponent === firmwarePage && visible && !pageLocked
    on_FirmwareRunsChanged: _syncFirmwarePage()
    function _syncFirmwarePage() {
        if (currentComponent !== firmwarePage) {
            return
        }
        if (_firmwareRuns) {
            if (pageLoader.source.toString() === "") {
                pageLoader.source = "qrc:/qml/Zavolta/VehicleSetup/FirmwareUpgrade.qml"
            }
        } else if (!(pageLoader.item && pageLoader.item.upgrading)) {
            pageLoader.source = ""
        }
    }
    function openParameters() {
        showPage(parametersPage, "qrc:/qml/Zavolta/VehicleSetup/ParameterEditor.qml")
    }

    // The firmware page stays while the vehicle goes: an upgrade disconnects it.
    onVehicleChanged: if (currentComponent !== firmwarePage) showSummary()
    onAutopilotPluginChanged: if (currentComponent !== firmwarePage) showSummary()
    onShowFirmwareChanged: if (!showFirmware && currentComponent === firmwarePage) showSummary()

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ScrollView {
            Layout.fillHeight: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
            ColumnLayout {
                width: ScreenTools.defaultFontPixelWidth * 24
                spacing: 2
                Button {
                    objectName: "setupButton_summary"
                    Layout.fillWidth: true
                    text: qsTr("Summary")
                    checkable: true
                    checked: root.currentComponent === null
                    onClicked: root.showSummary()
                }
                Repeater {
                    model: root.components
                    delegate: Button {
                        required property var modelData
                        objectName: "setupButton_" + modelData.name
                        Layout.fillWidth: true
                        visible: modelData.setupSource.toString() !== ""
                        text: modelData.name
                        icon.source: modelData.iconResource
                        checkable: true
                        checked: root.currentComponent === modelData
                        onClicked: root.showComponent(modelData)
                    }
                }
                Button {
                    objectName: "setupButton_Firmware"
                    Layout.fillWidth: true
                    visible: root.showFirmware
                    text: root.firmwarePage.name
                    checkable: true
                    checked: root.currentComponent === root.firmwarePage
                    onClicked: root.openFirmware()
                }
                Button {
                    objectName: "setupButton_Parameters"
                    Layout.fillWidth: true
                    visible: root.parametersReady
                    text: root.parametersPage.name
                    checkable: true
                    checked: root.currentComponent === root.parametersPage
                    onClicked: root.openParameters()
                }
                Button {
                    objectName: "setupButton_Joystick"
                    Layout.fillWidth: true
                    visible: joystickManager !== null && joystickManager.joystickNames.length > 0
                    text: root.joystickPage.name
                    checkable: true
                    checked: root.currentComponent === root.joystickPage
                    onClicked: root.showJoystick()
                }
            }
        }

        Rectangle { width: 1; Layout.fillHeight: true; color: zvtPal.text; opacity: 0.4 }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Flow {
                objectName: "setupSummary"
                anchors.fill: parent
                anchors.margins: ScreenTools.defaultFontPixelWidth
                spacing: ScreenTools.defaultFontPixelWidth
                visible: root.currentComponent === null && root.parametersReady
                Repeater {
                    model: root.components
                    delegate: Rectangle {
                        id: panel
                        required property var modelData
                        objectName: "setupSummary_" + modelData.name
                        visible: modelData.summaryQmlSource.toString() !== ""
                        width: Math.max(ScreenTools.defaultFontPixelWidth * 30, panelColumn.implicitWidth + 2 * panelColumn.anchors.margins)
                        height: panelColumn.implicitHeight + 2 * panelColumn.anchors.margins
                        color: "transparent"
                        border.color: Qt.rgba(zvtPal.text.r, zvtPal.text.g, zvtPal.text.b, 0.35)
                        radius: ScreenTools.defaultFontPixelWidth / 2
                        ColumnLayout {
                            id: panelColumn
                            anchors.fill: parent
                            anchors.margins: ScreenTools.defaultFontPixelWidth
                            spacing: ScreenTools.defaultFontPixelHeight / 3
                            RowLayout {
                                spacing: ScreenTools.defaultFontPixelWidth
                                Image {
                                    source: panel.modelData.iconResource
                                    visible: source.toString() !== ""
                                    sourceSize.height: ScreenTools.defaultFontPixelHeight
                                    fillMode: Image.PreserveAspectFit
                                }
                                Label { textFormat: Text.PlainText; text: panel.modelData.name; font.bold: true; color: zvtPal.text; Layout.fillWidth: true }
                                Rectangle {
                                    objectName: "setupIndicator_" + panel.modelData.name
                                    visible: panel.modelData.requiresSetup && panel.modelData.setupSource.toString() !== ""
                                    width: ScreenTools.defaultFontPixelHeight * 0.6
                                    height: width
                                    radius: width / 2
                                    color: panel.modelData.setupComplete ? zvtPal.colorGreen : zvtPal.colorRed
                                }
                            }
                            Rectangle { Layout.fillWidth: true; height: 1; color: zvtPal.text; opacity: 0.25 }
                            Loader {
                                Component.onCompleted: {
                                    if (panel.modelData.summaryQmlSource.toString() !== "") {
                                        setSource(panel.modelData.summaryQmlSource, { vehicleComponent: panel.modelData })
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Label {
                textFormat: Text.PlainText
                objectName: "setupNoVehicle"
                anchors.centerIn: parent
                visible: !root.parametersReady && root.currentComponent === null
                color: zvtPal.text
                text: root.vehicle ? qsTr("Vehicle setup is shown once the vehicle's parameters are loaded.")
                                   : qsTr("Vehicle setup is shown once a vehicle is connected.")
            }

            Label {
                textFormat: Text.PlainText
                objectName: "setupPrerequisite"
                anchors.centerIn: parent
                width: parent.width * 0.8
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: root.currentComponent !== null && root.prerequisiteText !== ""
                text: root.prerequisiteText
                color: zvtPal.text
            }

            ColumnLayout {
                anchors.fill: parent
                visible: root.currentComponent !== null && root.prerequisiteText === ""
                Label {
                    textFormat: Text.PlainText
                    objectName: "setupLockedNote"
                    Layout.fillWidth: true
                    visible: root.pageLocked
                    horizontalAlignment: Text.AlignHCenter
                    text: root.vehicle && root.vehicle.armed ? qsTr("This page is locked while the vehicle is armed.")
                                                             : qsTr("This page is locked while the vehicle is flying.")
                    color: zvtPal.colorOrange
                }
                Loader {
                    id: pageLoader
                    objectName: "setupPageLoader"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    enabled: !root.pageLocked
                }
            }
        }
    }
}

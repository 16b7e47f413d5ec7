import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../../FactControls"
import "APMFollowComponent.js" as Follow

// The follow page: following this station, the offset of the vehicle as angle, distance and height (also picked
// on the graphic), and the vehicle's heading behaviour.
Flickable {
    id: root
    objectName: "apmFollowSetup"
    property var vehicleComponent: null
    contentHeight: column.height
    clip: true

    APMFollowComponentController { id: controller }
    ZvtPalette { id: zvtPal }

    readonly property bool rover: controller.roverFirmware
    readonly property int gcsSysid: Zavolta.settingsManager ? Zavolta.settingsManager.mavlinkSettings.gcsMavlinkSystemID.rawValue : 255
    property var enableFact: fact("FOLL_ENABLE")
    property bool followParamsAvailable: false
    property bool waitingForParams: false
    property bool supported: false
    property bool maintainOffsets: false
    readonly property var yawValues: [0, 1, 3]

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }
    function value(name) {
        var f = fact(name)
        return f ? f.rawValue : undefined
    }
    function followNames() {
        var names = ["FOLL_DIST_MAX", "FOLL_SYSID", "FOLL_OFS_X", "FOLL_OFS_Y", "FOLL_OFS_Z", "FOLL_OFS_TYPE"]
        if (!rover) {
            names.push("FOLL_ALT_TYPE", "FOLL_YAW_BEHAVE")
        }
        return names
    }
    function checkParams() {
        var names = followNames()
        for (var i = 0; i < names.length; i++) {
            if (!controller.parameterExists(-1, names[i])) {
                followParamsAvailable = false
                return
            }
        }
        followParamsAvailable = true
        supported = Follow.supported(value("FOLL_SYSID"), gcsSysid, value("FOLL_OFS_TYPE"), value("FOLL_ALT_TYPE"),
                                     value("FOLL_YAW_BEHAVE"), rover)
        console.log("Follow supported", supported, value("FOLL_SYSID"), value("FOLL_OFS_TYPE"),
                    value("FOLL_ALT_TYPE"), value("FOLL_YAW_BEHAVE"))
    }
    function showParams() {
        if (!followParamsAvailable || !supported) {
            return
        }
        var shown = Follow.display(value("FOLL_OFS_X"), value("FOLL_OFS_Y"), value("FOLL_OFS_Z"))
        maintainOffsets = shown.maintain
        controller.angle.rawValue = shown.angle
        controller.distance.rawValue = shown.distance
        controller.height.rawValue = shown.height
        if (!rover) {
            yawCombo.currentIndex = yawValues.indexOf(value("FOLL_YAW_BEHAVE"))
        }
    }
    function writeOffsets() {
        var offsets = Follow.offsets(controller.angle.rawValue, controller.distance.rawValue, controller.height.rawValue)
        fact("FOLL_OFS_X").rawValue = offsets.x
        fact("FOLL_OFS_Y").rawValue = offsets.y
        fact("FOLL_OFS_Z").rawValue = offsets.z
    }
    function resetToSupported() {
        fact("FOLL_SYSID").rawValue = gcsSysid
        fact("FOLL_OFS_TYPE").rawValue = 1
        if (!rover) {
            fact("FOLL_ALT_TYPE").rawValue = 1
            fact("FOLL_YAW_BEHAVE").rawValue = 1
        }
        controller.angle.rawValue = controller.angle.defaultValue
        controller.distance.rawValue = controller.distance.defaultValue
        controller.height.rawValue = controller.height.defaultValue
        writeOffsets()
        checkParams()
        showParams()
    }

    Component.onCompleted: { checkParams(); showParams() }

    Connections {
        target: controller
        function onMissingParametersAvailable() {
            root.waitingForParams = false
            root.checkParams()
            root.showParams()
        }
    }

    ColumnLayout {
        id: column
        width: root.width
        spacing: ScreenTools.defaultFontPixelHeight / 2

        CheckBox {
            objectName: "enableFollow"
            text: qsTr("Enable Follow Me")
            visible: root.enableFact !== null
            checked: root.enableFact && root.enableFact.rawValue === 1
            onClicked: {
                root.enableFact.rawValue = checked ? 1 : 0
                if (checked) {
                    root.waitingForParams = true
                    controller.getMissingParameters(root.followNames())
                }
            }
        }
        Label { visible: root.waitingForParams; text: qsTr("Waiting for Vehicle to update") }
        ColumnLayout {
            visible: root.followParamsAvailable && !root.supported && !root.waitingForParams
            Label {
                objectName: "followUnsupported"
                text: qsTr("The vehicle parameters required for follow me are currently set in a way which is not supported. Using follow with this setup may lead to unpredictable/hazardous results.")
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Button { text: qsTr("Reset To Supported Settings"); onClicked: root.resetToSupported() }
        }
        ColumnLayout {
            visible: root.followParamsAvailable && root.supported && !root.waitingForParams
            RadioButton {
                text: qsTr("Maintain Current Offsets")
                checked: root.maintainOffsets
                onClicked: {
                    root.fact("FOLL_OFS_X").rawValue = 0
                    root.fact("FOLL_OFS_Y").rawValue = 0
                    root.fact("FOLL_OFS_Z").rawValue = 0
                    root.showParams()
                }
            }
            RadioButton {
                text: qsTr("Specify Offsets")
                checked: !root.maintainOffsets
                onClicked: root.resetToSupported()
            }
            RowLayout {
                enabled: !root.maintainOffsets
                Label { text: qsTr("Angle") }
                FactEditor { fact: controller.angle }
                Label { text: qsTr("Distance") }
                FactEditor { fact: controller.distance }
                Label { text: qsTr("Height"); visible: !root.rover }
                FactEditor { fact: controller.height; visible: !root.rover }
                Button { text: qsTr("Apply"); onClicked: root.writeOffsets() }
            }
            Rectangle {
                objectName: "followGraphic"
                enabled: !root.maintainOffsets
                Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 12
                Layout.preferredHeight: Layout.preferredWidth
                radius: width / 2
                color: "transparent"
                border.color: zvtPal.text
                MouseArea {
                    anchors.fill: parent
                    onClicked: (mouse) => {
                        controller.angle.rawValue = Follow.headingFromPoint(mouse.x - width / 2, height / 2 - mouse.y)
                        root.writeOffsets()
                    }
                }
            }
            RowLayout {
                visible: !root.rover
                Label { text: qsTr("Point Vehicle") }
                ComboBox {
                    id: yawCombo
                    model: [qsTr("Maintain current vehicle orientation"), qsTr("Point at ground station location"),
                            qsTr("Same direction as ground station movement")]
                    onActivated: (index) => root.fact("FOLL_YAW_BEHAVE").rawValue = root.yawValues[index]
                }
            }
        }
    }
}

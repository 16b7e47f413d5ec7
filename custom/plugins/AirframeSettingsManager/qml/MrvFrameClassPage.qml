import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "MrvAirframeNames.js" as Names
import "qrc:/qml/Zavolta/Controls"

// The frame class page of multicopters, rovers and boats: one box per frame class, the selected one with its
// frame types, and the help link on connecting the motors.
ColumnLayout {
    id: page
    objectName: "frameClassPage"
    spacing: ScreenTools.defaultFontPixelHeight

    property var controller: null
    property var zvtPalette: null

    readonly property var frameClassFact: controller ? controller.getParameterFact(-1, "FRAME_CLASS", false) : null
    readonly property var frameTypeFact: controller ? controller.getParameterFact(-1, "FRAME_TYPE", false) : null
    readonly property var vehicle: controller ? controller.vehicle : null
    readonly property bool multiRotor: vehicle !== null && vehicle.multiRotor
    readonly property int frameClass: frameClassFact ? frameClassFact.rawValue : 0
    readonly property bool chinese: Zavolta.settingsManager && Zavolta.settingsManager.appSettings
                                    ? Zavolta.settingsManager.appSettings.isChinese : false
    readonly property bool darkTheme: zvtPalette !== null && zvtPalette.globalTheme === ZvtPalette.Dark
    readonly property string helpUrl: "https://ardupilot.org/copter/docs/connect-escs-and-motors.html"

    // Box sizes: a minimum width, as many per row as fit, sharing the row.
    readonly property real charWidth: ScreenTools.defaultFontPixelWidth
    readonly property real minimumBoxWidth: charWidth * (ScreenTools.isMobile ? 20 : 20 * 1.65)
    readonly property int boxesPerRow: Math.floor(width / (minimumBoxWidth + charWidth))
    readonly property real boxSpacing: boxesPerRow >= 2 ? charWidth : 0
    readonly property real boxWidth: boxesPerRow >= 2 ? (width - (boxesPerRow - 1) * boxSpacing) / boxesPerRow : width
    readonly property real boxHeight: ScreenTools.isMobile ? ScreenTools.defaultFontPixelHeight * 14
                                                           : ScreenTools.defaultFontPixelHeight * 14 + charWidth * 13

    function helpText() {
        var text
        if (page.frameClass === 0) {
            text = qsTr("Airframe is currently not set.")
        } else {
            text = qsTr("Currently set to frame class '%1'").arg(controller.frameClassName)
            if (page.multiRotor) {
                text += qsTr(" and frame type '%2'").arg(controller.frameTypeName)
            }
            text += qsTr("。", "period for end of sentence")
        }
        return text + qsTr(" To change this configuration, select the desired frame class below and then reboot the vehicle.")
    }

    function choose(frameClassObject) {
        if (page.multiRotor && page.frameTypeFact
                && frameClassObject.defaultFrameType !== frameClassObject.notSupportFrameType) {
            page.frameTypeFact.rawValue = frameClassObject.defaultFrameType
        }
        if (page.frameClassFact) {
            page.frameClassFact.rawValue = frameClassObject.frameClass
        }
    }

    Label {
        textFormat: Text.PlainText
        objectName: "frameHelpText"
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        color: page.zvtPalette ? page.zvtPalette.text : "black"
        text: page.controller ? page.helpText() : ""
    }

    Flow {
        Layout.fillWidth: true
        spacing: page.boxSpacing

        Repeater {
            model: page.controller ? page.controller.frameClassModel : null

            delegate: Rectangle {
                id: box
                required property var object
                readonly property bool selected: object.frameClass === page.frameClass
                objectName: "frameClassBox_" + object.frameClass
                width: page.boxWidth
                height: page.boxHeight
                color: "transparent"
                border.color: selected ? "#07916D" : Qt.rgba(0.5, 0.5, 0.5, 0.4)
                border.width: 1
                radius: ScreenTools.defaultFontPixelWidth / 2

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: ScreenTools.defaultFontPixelWidth
                    spacing: ScreenTools.defaultFontPixelHeight / 2

                    Label {
                        textFormat: Text.PlainText
                        objectName: "frameClassName"
                        text: Names.className(box.object.name, page.chinese)
                        font.bold: true
                        color: page.zvtPalette ? page.zvtPalette.text : "black"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                    }

                    Rectangle {
                        objectName: "framePictureArea"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        color: page.darkTheme ? (box.selected ? "#07916d" : page.zvtPalette.windowShade)
                                              : (box.selected ? "#aeebd0" : "transparent")
                        Rectangle {
                            anchors.fill: parent
                            visible: !page.darkTheme && !box.selected
                            color: page.zvtPalette ? page.zvtPalette.windowShade : "grey"
                            opacity: 0.1
                        }
                        Image {
                            objectName: "framePicture"
                            anchors.fill: parent
                            anchors.margins: ScreenTools.defaultFontPixelWidth
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            sourceSize.width: width
                            sourceSize.height: height
                            source: box.selected ? box.object.imageResource : box.object.imageResourceDefault
                        }
                    }

                    Label {
                        visible: box.selected && box.object.frameTypeSupported
                        text: qsTr("Frame Type")
                        color: page.zvtPalette ? page.zvtPalette.text : "black"
                    }
                    PlainComboBox {
                        objectName: "frameTypeCombo"
                        visible: box.selected && box.object.frameTypeSupported
                        Layout.fillWidth: true
                        model: box.object.frameTypeEnumStrings
                        currentIndex: box.object.frameTypeEnumValues.indexOf(box.object.frameType)
                        onActivated: function (index) {
                            if (page.frameTypeFact && index >= 0) {
                                page.frameTypeFact.rawValue = box.object.frameTypeEnumValues[index]
                            }
                        }
                    }
                }

                MouseArea {
                    objectName: "frameClassBoxArea"
                    anchors.fill: parent
                    enabled: !box.selected
                    onClicked: page.choose(box.object)
                }
            }
        }
    }

    RowLayout {
        objectName: "frameHelpLink"
        spacing: ScreenTools.defaultFontPixelWidth / 2
        Image {
            source: "qrc:/Plugins/AirframeSettingsManager/img/image_link.png"
            sourceSize.height: ScreenTools.defaultFontPixelHeight
            fillMode: Image.PreserveAspectFit
        }
        Label {
            objectName: "frameHelpLinkText"
            text: qsTr("Click to learn detailed instructions for the installation of electric harmonic motors.")
            color: "#07916D"
            font.underline: true
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Qt.openUrlExternally(page.helpUrl)
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

// The edition's title bar of the frameless main window: the window's title, and its minimise, maximise and
// close buttons in the band that the frame helper leaves to the window (4.5 bar heights at the right).
Rectangle {
    id: root
    objectName: "mrvTitleBar"

    // Set by the core plug-in when it adds the bar.
    readonly property var window: titleBarWindow
    readonly property bool maximised: window && (window.visibility === Window.Maximized || window.visibility === Window.FullScreen)

    implicitHeight: Math.round(ScreenTools.defaultFontPixelHeight * 2)
    color: zvtPal.toolbarBackground

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    Image {
        id: logo
        anchors { left: parent.left; leftMargin: ScreenTools.defaultFontPixelWidth; verticalCenter: parent.verticalCenter }
        height: parent.height * 0.6
        fillMode: Image.PreserveAspectFit
        source: "qrc:/custom/img/sorvik-white.svg"
        sourceSize.height: height
    }

    Label {
        textFormat: Text.PlainText
        objectName: "mrvTitleBarText"
        anchors { left: logo.right; leftMargin: ScreenTools.defaultFontPixelWidth; right: newVersion.visible ? newVersion.left : buttons.left; verticalCenter: parent.verticalCenter }
        text: root.window ? root.window.title : ""
        color: zvtPal.text
        elide: Text.ElideRight
        font.pointSize: ScreenTools.defaultFontPointSize
    }

    // The update check's finding; a click opens its notice.
    Label {
        id: newVersion
        objectName: "mrvTitleBarNewVersion"
        anchors { right: buttons.left; rightMargin: ScreenTools.defaultFontPixelWidth; verticalCenter: parent.verticalCenter }
        visible: !AboutPlugin.isLast
        text: qsTr("New version found") + " " + AboutPlugin.lastVersion
        textFormat: Text.PlainText
        color: zvtPal.text
        font.pointSize: ScreenTools.defaultFontPointSize
        MouseArea { anchors.fill: parent; onClicked: AboutPlugin.showCheckVersion() }
    }

    Row {
        id: buttons
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }

        Repeater {
            model: [
                { name: "minimise", text: "\u2013" },
                { name: "maximise", text: root.maximised ? "\u2752" : "\u2610" },
                { name: "close", text: "\u2715" }
            ]
            delegate: ToolButton {
                objectName: "mrvTitleBar_" + modelData.name
                width: root.height * 1.5
                height: root.height
                text: modelData.text
                font.pointSize: ScreenTools.defaultFontPointSize
                palette.buttonText: zvtPal.text
                onClicked: {
                    if (modelData.name === "minimise") {
                        root.window.showMinimized()
                    } else if (modelData.name === "maximise") {
                        root.maximised ? root.window.showNormal() : root.window.showMaximized()
                    } else {
                        root.window.close()
                    }
                }
            }
        }
    }
}

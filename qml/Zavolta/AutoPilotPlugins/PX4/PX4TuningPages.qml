import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

// Tabbed tuning pages: one tab per entry of pages ({ title, parameters: [{ name, label }] }).
Item {
    id: root
    property var pages: []

    FactPanelController { id: controller }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        TabBar {
            id: tabs
            Repeater {
                model: root.pages
                TabButton { text: modelData.title; width: implicitWidth }
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            PX4ParameterList {
                controller: controller
                parameters: root.pages.length > 0 ? root.pages[tabs.currentIndex].parameters : []
            }
        }
    }
}

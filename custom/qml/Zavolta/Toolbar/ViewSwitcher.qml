import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.ScreenTools 1.0

// The edition's view switcher: the way back to the fly view, then the core plug-in's toolbar indicators, one
// per entry in list order.
RowLayout {
    id: root
    objectName: "mrvViewSwitcher"

    property string currentView: "fly"
    property var views: []
    signal viewRequested(string name)
    signal settingsPageRequested(string title)

    Button {
        objectName: "viewButton_fly"
        text: qsTr("Fly")
        implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, ScreenTools.defaultFontPixelWidth * 6)
        checked: root.currentView === "fly"
        onClicked: root.viewRequested("fly")
    }

    Repeater {
        model: Zavolta.corePlugin && Zavolta.corePlugin.mrvtoolBarIndicators ? Zavolta.corePlugin.mrvtoolBarIndicators : []
        delegate: Loader {
            required property var modelData
            Layout.fillHeight: true
            source: modelData
            onLoaded: {
                item.currentView = Qt.binding(function() { return root.currentView })
                item.viewRequested.connect(function(name) {
                    root.viewRequested(name)
                    if (item.settingsPage !== "") {
                        root.settingsPageRequested(item.settingsPage)
                    }
                })
            }
        }
    }
}

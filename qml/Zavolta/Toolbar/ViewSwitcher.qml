import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

// The toolbar's view switcher: one button per view.
RowLayout {
    id: root

    property string currentView: "fly"
    /// The views offered: [{ name, title }].
    property var views: []
    signal viewRequested(string name)
    /// A settings page asked for by its title.
    signal settingsPageRequested(string title)

    Repeater {
        model: root.views
        delegate: Button {
            required property var modelData
            objectName: "viewButton_" + modelData.name
            text: modelData.title
            // As wide as its text: the whole toolbar fits a 1280 px window.
            implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, ScreenTools.defaultFontPixelWidth * 6)
            checkable: true
            checked: root.currentView === modelData.name
            onClicked: root.viewRequested(modelData.name)
        }
    }
}

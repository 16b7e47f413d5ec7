import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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
            checkable: true
            checked: root.currentView === modelData.name
            onClicked: root.viewRequested(modelData.name)
        }
    }
}

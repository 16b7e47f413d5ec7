import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controls 1.0
import Zavolta.ScreenTools 1.0

// The fly view's vertical tool strip: a button per action of its list. An action with a drop panel opens the
// panel beside the strip, the others emit triggered. Every action with an object name is registered with
// FlyViewActions, so that other screens can press it.
Rectangle {
    id: toolStrip
    objectName: "flyViewToolStrip"
    implicitWidth: buttons.implicitWidth + 8
    implicitHeight: buttons.implicitHeight + 8

    // The panel takes its clicks: none reaches the map under it.
    PanelInputSink {}
    radius: 6
    color: "#c0202020"

    /// The actions (ToolStripAction), in order.
    property var model: []
    readonly property alias dropPanel: dropPanel

    /// Presses the button at the index as a click would.
    function simulateClick(index) {
        var action = model && index >= 0 && index < model.length ? model[index] : null
        if (!action || !action.visible || !action.enabled) {
            return false
        }
        if (action.dropPanelComponent) {
            dropPanel.show(action.dropPanelComponent, buttonRepeater.itemAt(index))
        } else {
            action.triggered(buttonRepeater.itemAt(index))
        }
        return true
    }

    function _registerActions() {
        for (var i = 0; model && i < model.length; i++) {
            if (model[i].objectName !== "") {
                FlyViewActions.registerAction(model[i].objectName, toolStrip, i)
            }
        }
    }
    onModelChanged: _registerActions()
    Component.onCompleted: _registerActions()
    Component.onDestruction: {
        for (var i = 0; model && i < model.length; i++) {
            FlyViewActions.unregisterAction(model[i].objectName, toolStrip)
        }
    }

    ColumnLayout {
        id: buttons
        anchors.centerIn: parent
        spacing: 4
        Repeater {
            id: buttonRepeater
            model: toolStrip.model
            delegate: Button {
                required property var modelData
                required property int index
                objectName: "toolStripButton_" + (modelData.objectName !== "" ? modelData.objectName : index)
                Layout.fillWidth: true
                visible: modelData.visible
                enabled: modelData.enabled
                checkable: modelData.checkable
                checked: modelData.checked
                text: modelData.text
                icon.source: modelData.showAlternateIcon ? modelData.alternateIconSource : modelData.iconSource
                display: AbstractButton.TextUnderIcon
                onClicked: toolStrip.simulateClick(index)
            }
        }
    }

    // The panel of an action, beside the strip.
    Popup {
        id: dropPanel
        objectName: "toolStripDropPanel"
        x: toolStrip.width + 4
        y: 0
        padding: ScreenTools.defaultFontPixelWidth
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        property alias loader: panelLoader
        function show(component, button) {
            panelLoader.sourceComponent = component
            y = button ? Math.max(0, button.y) : 0
            open()
        }
        onClosed: panelLoader.sourceComponent = null
        Loader { id: panelLoader }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The "Simulator" page of the links panel: a title row, then the creation form or the list of simulators.
Item {
    id: root
    objectName: "sitlPage"

    property bool showCreator: false

    ZvtPalette { id: zvtPalette; colorGroupEnabled: true }

    function _takeCreateRequest() {
        if (typeof CommLinkPlugin === "undefined" || !CommLinkPlugin || !root.visible || !CommLinkPlugin.openCreateSimulatorView) {
            return
        }
        root.showCreator = true
        Qt.callLater(function () { CommLinkPlugin.openCreateSimulatorView = false })
    }

    Component.onCompleted: _takeCreateRequest()
    onVisibleChanged: _takeCreateRequest()

    Connections {
        target: typeof CommLinkPlugin !== "undefined" ? CommLinkPlugin : null
        function onOpenCreateSimulatorViewChanged() { root._takeCreateRequest() }
    }

    RowLayout {
        id: titleRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: ScreenTools.defaultFontPixelWidth

        Label {
            objectName: "sitlSavedTitle"
            text: qsTr("Saved Simulators")
            color: zvtPalette.primaryButton
            font.bold: !root.showCreator
            MouseArea { anchors.fill: parent; onClicked: root.showCreator = false }
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "sitlAddTitle"
            text: qsTr("Add New Simulator")
            color: zvtPalette.primaryButton
            font.bold: root.showCreator
            MouseArea { anchors.fill: parent; onClicked: root.showCreator = true }
        }
    }

    Flickable {
        id: flick
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleRow.bottom
        anchors.bottom: parent.bottom
        anchors.margins: ScreenTools.defaultFontPixelWidth
        clip: true
        contentWidth: width
        contentHeight: loader.item ? loader.item.implicitHeight : 0

        Loader {
            id: loader
            width: flick.width
            sourceComponent: root.showCreator ? creatorComponent : tableComponent
        }
    }

    Component {
        id: creatorComponent
        Item {
            implicitHeight: creator.implicitHeight
            SITLCreator {
                id: creator
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, ScreenTools.defaultFontPixelWidth * 70)
                onGotoFirst: root.showCreator = false
            }
        }
    }

    Component {
        id: tableComponent
        SITLTableV2 { width: flick.width }
    }
}

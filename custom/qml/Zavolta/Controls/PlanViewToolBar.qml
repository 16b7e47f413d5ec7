import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The bar above the edition's plan view: leaving the view, the upload button, the selected waypoint, the
// whole mission, the batteries and the transfer progress.
Rectangle {
    id: root
    objectName: "planViewToolBar"
    implicitHeight: Math.max(ScreenTools.defaultFontPixelHeight * 3, contentRow.implicitHeight + ScreenTools.defaultFontPixelHeight / 2)
    color: zvtPal.toolbarBackground

    property var planView: null
    readonly property var controller: planView ? planView.planMasterController : null
    readonly property var missionController: controller ? controller.missionController : null
    readonly property var currentItem: missionController ? missionController.currentPlanViewItem : null
    readonly property var units: Zavolta.unitsConversion

    signal exitRequested()

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    function fixed(value, decimals) {
        return isNaN(value) ? "-.-" : Number(value).toFixed(decimals)
    }
    function vertical(meters, decimals) {
        return isNaN(meters) ? "-.-" : fixed(units.metersToAppSettingsVerticalDistanceUnits(meters), decimals) + " " + units.appSettingsVerticalDistanceUnitsString
    }
    function horizontal(meters, decimals) {
        return isNaN(meters) ? "-.-" : fixed(units.metersToAppSettingsHorizontalDistanceUnits(meters), decimals) + " " + units.appSettingsHorizontalDistanceUnitsString
    }
    function angle(degrees) {
        return isNaN(degrees) ? "-.-" : String(((Math.round(degrees) % 360) + 360) % 360)
    }
    function gradient(item) {
        if (!item) return "-.-"
        if (item.isSimpleItem && item.command === 84) return "0 deg"
        if (!(item.distance > 0) || isNaN(item.altDifference)) return "-.-"
        return Math.round(Math.atan(item.altDifference / item.distance) * 180 / Math.PI) + " deg"
    }
    /// Seconds as "hh:mm:ss", with the days in front from one day on.
    function duration(seconds) {
        var total = Math.max(0, Math.floor(seconds || 0))
        var days = Math.floor(total / 86400)
        var rest = total % 86400
        var pad = function(n) { return (n < 10 ? "0" : "") + n }
        var text = pad(Math.floor(rest / 3600)) + ":" + pad(Math.floor(rest % 3600 / 60)) + ":" + pad(rest % 60)
        return days > 0 ? days + " days " + text : text
    }

    RowLayout {
        id: contentRow
        anchors.fill: parent
        anchors.leftMargin: ScreenTools.defaultFontPixelWidth
        anchors.rightMargin: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelWidth * 2

        Button {
            objectName: "exitPlan"
            text: qsTr("Exit Plan")
            onClicked: root.exitRequested()
        }

        Button {
            id: uploadButton
            objectName: "planToolbarUpload"
            visible: root.controller !== null && !root.controller.offline && !root.controller.syncInProgress
            text: root.controller && root.controller.dirty ? qsTr("Upload Required") : qsTr("Upload")
            highlighted: root.controller !== null && root.controller.dirty
            onClicked: root.planView.requestUpload()
            SequentialAnimation on opacity {
                running: uploadButton.highlighted && uploadButton.visible
                loops: Animation.Infinite
                NumberAnimation { to: 0.5; duration: 600 }
                NumberAnimation { to: 1.0; duration: 600 }
                onRunningChanged: if (!running) uploadButton.opacity = 1
            }
        }

        GridLayout {
            objectName: "selectedWaypoint"
            columns: 4
            rowSpacing: 0
            Label { text: qsTr("Selected Waypoint"); font.bold: true; Layout.columnSpan: 4 }
            Label { text: qsTr("Alt diff:") }
            Label { textFormat: Text.PlainText; objectName: "altDiffValue"; text: root.currentItem ? root.vertical(root.currentItem.altDifference, 1) : "-.-" }
            Label { text: qsTr("Azimuth:") }
            Label { textFormat: Text.PlainText; text: root.currentItem ? root.angle(root.currentItem.azimuth) : "-.-" }
            Label { text: qsTr("Dist prev WP:") }
            Label { textFormat: Text.PlainText; text: root.currentItem ? root.horizontal(root.currentItem.distance, 1) : "-.-" }
            Label { text: qsTr("Gradient:") }
            Label { textFormat: Text.PlainText; objectName: "gradientValue"; text: root.gradient(root.currentItem) }
            Label { text: qsTr("Heading:") }
            Label { textFormat: Text.PlainText; text: root.currentItem ? root.angle(root.currentItem.missionVehicleYaw) : "-.-" }
        }

        GridLayout {
            objectName: "totalMission"
            columns: 2
            rowSpacing: 0
            Label { text: qsTr("Total Mission"); font.bold: true; Layout.columnSpan: 2 }
            Label { text: qsTr("Distance:") }
            Label { textFormat: Text.PlainText; text: root.missionController ? root.horizontal(root.missionController.missionPlannedDistance, 0) : "-.-" }
            Label { text: qsTr("Max telem dist:") }
            Label { textFormat: Text.PlainText; text: root.missionController ? root.horizontal(root.missionController.missionMaxTelemetry, 0) : "-.-" }
            Label { text: qsTr("Time:") }
            Label { textFormat: Text.PlainText; objectName: "missionTimeValue"; text: root.duration(root.missionController ? root.missionController.missionTime : 0) }
        }

        GridLayout {
            objectName: "batteryInfo"
            columns: 2
            visible: root.missionController !== null
                     && (root.missionController.batteryChangePoint >= 0 || root.missionController.batteriesRequired >= 0)
            Label { text: qsTr("Battery"); font.bold: true; Layout.columnSpan: 2 }
            Label { text: qsTr("Batteries required:") }
            Label {
                textFormat: Text.PlainText
                text: root.missionController && root.missionController.batteriesRequired >= 0
                      ? root.missionController.batteriesRequired : qsTr("N/A")
            }
        }

        Item { Layout.fillWidth: true }
    }

    // The transfer's progress along the bottom edge, shown once it rises above 0 and hidden 3 s after it
    // completes (at once while the bar is hidden).
    property bool syncShown: false
    readonly property bool lightTheme: zvtPal.globalTheme === ZvtPalette.Light

    function _progressChanged(value) {
        if (!(value > 0)) {
            return
        }
        if (value < 1) {
            hideTimer.stop()
            if (!syncShown) {
                syncShown = true
                if (lightTheme) syncPopup.open()
            }
        } else if (root.visible) {
            syncShown = true
            hideTimer.restart()
        } else {
            hideTimer.stop()
            syncShown = false
        }
    }

    onSyncShownChanged: if (!syncShown) syncPopup.close()

    Connections {
        target: root.missionController
        function onProgressPctChanged(progressPct) { root._progressChanged(progressPct) }
    }

    ProgressBar {
        id: progress
        objectName: "planSyncProgress"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 4
        from: 0
        to: 1
        value: root.missionController ? root.missionController.progressPct : 0
        visible: root.syncShown
        Timer { id: hideTimer; interval: 3000; onTriggered: root.syncShown = false }
    }

    // In the light theme the thin bar is hard to see: a larger one below the toolbar tells what runs.
    Popup {
        id: syncPopup
        objectName: "planSyncPopup"
        modal: false
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        x: (root.width - width) / 2
        y: root.height + ScreenTools.defaultFontPixelHeight / 2
        width: Math.min(root.width * 0.5, ScreenTools.defaultFontPixelWidth * 50)
        padding: ScreenTools.defaultFontPixelWidth
        background: Rectangle {
            color: zvtPal.window
            border.color: zvtPal.buttonHighlight
            border.width: 1
            radius: 4
        }
        contentItem: Item {
            implicitWidth: syncColumn.implicitWidth
            implicitHeight: syncColumn.implicitHeight
            ColumnLayout {
                id: syncColumn
                anchors.fill: parent
                spacing: ScreenTools.defaultFontPixelHeight / 4
                Label {
                    textFormat: Text.PlainText
                    objectName: "planSyncText"
                    Layout.alignment: Qt.AlignHCenter
                    text: progress.value < 1 ? qsTr("Syncing Mission") : qsTr("Done")
                    color: zvtPal.text
                    font.bold: true
                }
                ProgressBar {
                    objectName: "planSyncPopupBar"
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: progress.value
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Click anywhere to hide")
                    color: zvtPal.text
                    font.pointSize: ScreenTools.smallFontPointSize
                }
            }
            MouseArea {
                objectName: "planSyncPopupArea"
                anchors.fill: parent
                onClicked: syncPopup.close()
            }
        }
    }
}

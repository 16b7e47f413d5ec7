import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import Morvane.Plugins.QmlModes 1.0

// The altitude corrector's settings and its start for the plan of planMasterController.
Dialog {
    id: dialog
    objectName: "altitudeCorrectorDialog"

    property var planMasterController: null
    readonly property var corrector: typeof AltitudeCorrector !== "undefined" && AltitudeCorrector
                                     ? AltitudeCorrector.missionAltitudeCorrector : null

    title: qsTr("Alt corrector")
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.9 : 600, ScreenTools.defaultFontPixelWidth * 56)

    /// Takes the fields' values and starts the correction; nothing while one runs, nor when a field does not
    /// hold a number in its range (the dialog says which).
    function apply() {
        if (!corrector || corrector.running) {
            return false
        }
        var offset = offsetField.number()
        var minDiff = minDiffField.number()
        if (isNaN(offset) || offset < offsetField.min) {
            errorText.text = qsTr("Alt offset must be a number of at least %1 m.").arg(offsetField.min)
            return false
        }
        if (isNaN(minDiff) || minDiff < minDiffField.min) {
            errorText.text = qsTr("Minimum smoothing difference must be a number of at least %1 m.").arg(minDiffField.min)
            return false
        }
        errorText.text = ""
        corrector.smoothMinDiff = minDiff
        corrector.altOffset = offset
        return corrector.correct(planMasterController)
    }

    onOpened: errorText.text = ""

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            Layout.fillWidth: true
            text: qsTr("The altitude correction feature relies on terrain data, which may contain errors. This feature is for reference only. Users must ensure flight safety on their own.")
            color: zvtPal.colorOrange
            wrapMode: Text.WordWrap
        }
        GridLayout {
            columns: 3
            columnSpacing: ScreenTools.defaultFontPixelWidth
            Label { text: qsTr("Alt offset"); color: zvtPal.text }
            MrvNumberInput {
                id: offsetField
                objectName: "altitudeCorrectorOffset"
                min: 5
                value: dialog.corrector ? dialog.corrector.altOffset : 30
            }
            Label { text: qsTr("m"); color: zvtPal.text }

            CheckBox {
                objectName: "altitudeCorrectorSmoothed"
                Layout.columnSpan: 3
                text: qsTr("smooth transition")
                checked: dialog.corrector ? dialog.corrector.smoothed : true
                onToggled: if (dialog.corrector) dialog.corrector.smoothed = checked
            }

            Label { text: qsTr("Minimum smoothing difference"); color: zvtPal.text }
            MrvNumberInput {
                id: minDiffField
                objectName: "altitudeCorrectorMinDiff"
                value: dialog.corrector ? dialog.corrector.smoothMinDiff : 20
            }
            Label { text: qsTr("m"); color: zvtPal.text }
        }
        Label {
            id: errorText
            objectName: "altitudeCorrectorError"
            Layout.fillWidth: true
            visible: text !== ""
            color: zvtPal.colorRed
            wrapMode: Text.WordWrap
        }
    }

    footer: DialogButtonBox {
        Button { objectName: "altitudeCorrectorClose"; text: qsTr("Close"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button { objectName: "altitudeCorrectorApply"; text: qsTr("Apply"); DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole }
        onApplied: dialog.apply()
    }
}

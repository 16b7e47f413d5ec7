import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import "../Controls"

// The first battery in the toolbar, as percentage or voltage as the battery settings say, green above the upper
// charge level, orange down to the lower one and red below it; its panel lists every battery and sets what the
// indicator shows and the two levels.
ToolbarIndicator {
    id: root
    objectName: "batteryIndicator"

    property var vehicle: null

    readonly property var _settings: Zavolta.settingsManager ? Zavolta.settingsManager.batteryIndicatorSettings : null
    readonly property var battery: vehicle && vehicle.batteries.count > 0 ? vehicle.batteries.get(0) : null
    readonly property bool showVoltage: _settings !== null && _settings.valueDisplay.rawValue === 1
    readonly property real percent: battery ? battery.percentRemaining.rawValue : NaN
    readonly property int upperLevel: _settings ? _settings.threshold1.rawValue : 80
    readonly property int lowerLevel: _settings ? _settings.threshold2.rawValue : 60
    /// "good", "medium", "low", or "" while the charge is unknown.
    readonly property string chargeState: isNaN(percent) ? "" : (percent > upperLevel ? "good" : (percent > lowerLevel ? "medium" : "low"))

    visible: vehicle !== null
    text: !battery ? qsTr("Battery")
          : (showVoltage ? battery.voltage.valueString + " " + battery.voltage.units : battery.percentRemaining.valueString + "%")
    textColor: chargeState === "good" ? zvtPal.colorGreen
               : chargeState === "medium" ? zvtPal.colorOrange
               : chargeState === "low" ? zvtPal.colorRed : zvtPal.text

    panel: Component {
        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight / 4
            Repeater {
                model: root.vehicle ? root.vehicle.batteries : null
                delegate: Label {
                    textFormat: Text.PlainText
                    required property var object
                    color: zvtPal.text
                    text: qsTr("Battery %1: %2 %3, %4 %5, %6%").arg(object.id.valueString)
                          .arg(object.voltage.valueString).arg(object.voltage.units)
                          .arg(object.current.valueString).arg(object.current.units)
                          .arg(object.percentRemaining.valueString)
                }
            }
            GridLayout {
                visible: root._settings !== null
                columns: 2
                Label { text: qsTr("Show"); color: zvtPal.text }
                PlainComboBox {
                    objectName: "batteryValueDisplay"
                    model: root._settings ? root._settings.valueDisplay.enumStrings : []
                    currentIndex: root._settings ? root._settings.valueDisplay.enumIndex : 0
                    onActivated: function(index) { root._settings.valueDisplay.rawValue = root._settings.valueDisplay.enumValues[index] }
                }
                Label { text: qsTr("Upper charge level (%)"); color: zvtPal.text }
                SpinBox {
                    objectName: "batteryThreshold1"
                    from: 17; to: 99
                    value: root.upperLevel
                    onValueModified: root._settings.threshold1.rawValue = value
                }
                Label { text: qsTr("Lower charge level (%)"); color: zvtPal.text }
                SpinBox {
                    objectName: "batteryThreshold2"
                    from: 16; to: 98
                    value: root.lowerLevel
                    onValueModified: root._settings.threshold2.rawValue = value
                }
            }
        }
    }

    ZvtPalette { id: zvtPal }
}

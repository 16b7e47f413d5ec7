import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A button of a setup page's button column: it fills the column and fades while disabled, so a calibration's
// locked buttons look locked.
Button {
    Layout.fillWidth: true
    opacity: enabled ? 1 : 0.4
}

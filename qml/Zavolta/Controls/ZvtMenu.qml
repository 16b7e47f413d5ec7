import QtQuick
import QtQuick.Controls

// A menu as wide as its widest shown entry, so that no entry's text is cut; never narrower than the style's own.
Menu {
    id: menu
    width: {
        var widest = 0
        for (var i = 0; i < count; i++) {
            var entry = itemAt(i)
            if (entry && entry.visible) {
                widest = Math.max(widest, entry.implicitWidth)
            }
        }
        return Math.max(implicitWidth, widest + leftPadding + rightPadding)
    }
}

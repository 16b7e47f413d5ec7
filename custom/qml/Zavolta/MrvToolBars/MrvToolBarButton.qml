import QtQuick
import QtQuick.Controls

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// One of the edition's toolbar indicators: a button that asks for one of the main window's views, shown checked
// while that view is on screen.
Button {
    id: root

    /// The view asked for: "fly", "plan", "setup", "analyze" or "settings".
    property string view
    /// The page of the settings view asked for with it, by title; empty for none.
    property string settingsPage
    /// The view on screen, given by the toolbar.
    property string currentView
    signal viewRequested(string name)

    // As wide as its text: the whole toolbar fits a 1280 px window.
    implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, ScreenTools.defaultFontPixelWidth * 6)
    checked: view === currentView
    onClicked: viewRequested(view)

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }
    palette.buttonText: zvtPal.mainToolBarIcon
}

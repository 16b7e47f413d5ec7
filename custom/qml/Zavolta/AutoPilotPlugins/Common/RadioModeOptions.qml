import QtQml

import Morvane.Plugins.QmlModes 1.0

// Transmitter mode 3, with its pictures, comes with the edition's radio-settings plug-in.
QtObject {
    readonly property bool mode3Available: typeof RadioSettings !== "undefined" && RadioSettings !== null
}

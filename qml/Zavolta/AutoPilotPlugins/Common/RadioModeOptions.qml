import QtQml

// The transmitter modes the radio page offers beyond modes 1 and 2; an edition's copy of this file adds its own.
QtObject {
    readonly property bool mode3Available: false
}

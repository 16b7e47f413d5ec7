import QtQuick

// The parameter page of the vehicle setup view and of the detached parameter window.
ParameterEditorView {
    /// Handed in by the setup view's loader; the page needs none.
    property var vehicleComponent: null
}

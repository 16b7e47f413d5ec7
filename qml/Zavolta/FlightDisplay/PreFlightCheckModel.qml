import QtQml.Models

// The groups of one pre-flight checklist, in order.
ObjectModel {
    function reset() {
        for (var i = 0; i < count; i++) {
            get(i).reset()
        }
    }
}

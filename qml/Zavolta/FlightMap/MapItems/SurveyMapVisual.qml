import QtQuick

import Zavolta.Map

// The map face of a survey: the transect-style visual with its area editable while the survey is current.
MapItemGroup {
    id: root

    property var missionItem: null

    signal clicked(int sequenceNumber)

    TransectStyleMapVisuals {
        objectName: "transectVisuals"
        missionItem: root.missionItem
        polygonInteractive: true
        onClicked: function(sequenceNumber) { root.clicked(sequenceNumber) }
    }
}

import QtQuick

import Zavolta.Map

// The map face of a corridor scan: the transect-style visual with the corridor polygon fixed (it follows the
// line), and the centre line, shown and editable only while the item is the current item.
MapItemGroup {
    id: root

    property var missionItem: null

    readonly property var _polyline: missionItem ? missionItem.corridorPolyline : null
    readonly property bool _current: missionItem !== null && missionItem.isCurrentItem

    signal clicked(int sequenceNumber)

    TransectStyleMapVisuals {
        objectName: "transectVisuals"
        missionItem: root.missionItem
        polygonInteractive: false
        onClicked: function(sequenceNumber) { root.clicked(sequenceNumber) }
    }

    Binding {
        target: root._polyline
        property: "interactive"
        value: root._current
        when: root._polyline !== null
    }

    ShapePolylineEditor {
        objectName: "corridorLine"
        visible: root._current
        mapPolyline: root._polyline
        lineColor: "#be781c"
        lineWidth: 3
    }
}

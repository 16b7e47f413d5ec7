import QtQuick

import Zavolta.Map

// A vehicle's recorded trail, following the trajectory points' additions, last-point moves and clears.
MapPolyline {
    id: root
    property var points: null

    line.width: 3
    line.color: "#ff3030"

    function _reload() { path = points ? points.list() : [] }

    onPointsChanged: _reload()
    Component.onCompleted: _reload()

    Connections {
        target: root.points
        function onPointAdded(coordinate) { var p = root.path; p.push(coordinate); root.path = p }
        function onUpdateLastPoint(coordinate) {
            var p = root.path
            if (p.length > 0) { p[p.length - 1] = coordinate; root.path = p }
        }
        function onPointsCleared() { root.path = [] }
    }
}

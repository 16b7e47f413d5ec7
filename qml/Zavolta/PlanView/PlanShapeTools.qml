import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The shape tools over the plan view's map while the current pattern has no shape yet: a starting polygon or
// line around the map's centre, which the operator then drags into place on the map, or tracing, in which every
// map click adds the next vertex until "Done Tracing".
Rectangle {
    id: root
    objectName: "planShapeTools"

    property var missionItem: null
    property var map: null
    /// The part of the map no panel covers, in the map's coordinates; the whole map when not set.
    property rect freeArea: Qt.rect(0, 0, map ? map.width : 0, map ? map.height : 0)

    // A corridor is drawn along a line; the survey and the structure scan around a polygon.
    readonly property var polyline: missionItem && missionItem.corridorPolyline ? missionItem.corridorPolyline : null
    readonly property var polygon: missionItem && !polyline
                                   ? (missionItem.surveyAreaPolygon || missionItem.structurePolygon || null) : null
    readonly property var shape: polyline ? polyline : polygon

    /// The shape being traced; the view hands it its map clicks.
    readonly property bool tracing: shape !== null && shape.traceMode
    property var _tracedShape: null

    visible: shape !== null && (shape.count === 0 || shape.traceMode)
    width: toolsRow.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    height: toolsRow.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
    radius: 4
    color: zvtPal.window
    opacity: 0.95

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    function startTracing() {
        shape.clear()
        shape.traceMode = true
        _tracedShape = shape
    }

    function addTracePoint(coordinate) {
        shape.appendVertex(coordinate)
    }

    /// Ends tracing; a traced polygon is turned clockwise, as an edited one is.
    function finishTracing() {
        var traced = _tracedShape
        _tracedShape = null
        if (!traced) {
            return
        }
        traced.traceMode = false
        if (traced.verifyClockwiseWinding !== undefined) {
            traced.verifyClockwiseWinding()
        }
    }

    // Another item made current, or the pattern removed, ends the tracing of the old shape.
    onShapeChanged: if (_tracedShape && _tracedShape !== shape) finishTracing()

    /// The corners (or ends) of the starting shape: a quarter of the free part of the map around its centre.
    function startingShape() {
        var cx = freeArea.x + freeArea.width / 2
        var cy = freeArea.y + freeArea.height / 2
        var dx = freeArea.width / 8
        var dy = freeArea.height / 8
        var at = function(x, y) { return map.toCoordinate(Qt.point(x, y), false) }
        if (polyline) {
            return [at(cx, cy + dy), at(cx, cy - dy)]
        }
        return [at(cx - dx, cy - dy), at(cx + dx, cy - dy), at(cx + dx, cy + dy), at(cx - dx, cy + dy)]
    }

    RowLayout {
        id: toolsRow
        anchors.centerIn: parent
        Label { textFormat: Text.PlainText; text: root.polyline ? qsTr("Polyline Tools") : qsTr("Polygon Tools"); font.bold: true; color: zvtPal.text }
        Button {
            objectName: "shapeToolBasic"
            visible: !root.tracing
            text: root.polyline ? qsTr("Basic line") : qsTr("Basic polygon")
            onClicked: root.shape.appendVertices(root.startingShape())
        }
        Button {
            objectName: "shapeToolTrace"
            visible: !root.tracing
            text: root.polyline ? qsTr("Trace line") : qsTr("Trace polygon")
            onClicked: root.startTracing()
        }
        Label {
            objectName: "shapeToolTraceHint"
            visible: root.tracing
            text: qsTr("Click in the map to add vertices.")
            color: zvtPal.text
        }
        Button {
            objectName: "shapeToolTraceDone"
            visible: root.tracing
            text: qsTr("Done Tracing")
            onClicked: root.finishTracing()
        }
    }
}

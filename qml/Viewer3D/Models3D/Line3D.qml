import QtQuick
import QtQuick3D

// A straight segment from p_1 to p_2: a thin cylinder stood on p_1 and turned onto p_2.
Node {
    id: root

    property vector3d p_1: Qt.vector3d(10, 0, 0)
    property vector3d p_2: Qt.vector3d(0, 20, 0)
    property real lineWidth: 5
    property color color: "blue"

    readonly property real _radius: lineWidth * 0.1
    readonly property vector3d _direction: p_2.minus(p_1)
    readonly property real _length: _direction.length()

    function _rotation() {
        const from = Qt.vector3d(0, 1, 0)
        if (_length <= 0) {
            return Qt.quaternion(1, 0, 0, 0)
        }
        const to = _direction.normalized()
        const cosine = from.dotProduct(to)
        if (cosine >= 1) {
            return Qt.quaternion(1, 0, 0, 0)
        }
        if (cosine <= -1) {
            // A half turn about an axis across the segment.
            const dx = Math.abs(from.x - to.x)
            const dy = Math.abs(from.y - to.y)
            const dz = Math.abs(from.z - to.z)
            if (dx >= dy && dx >= dz) {
                return Quaternion.fromEulerAngles(0, 180, 0)
            }
            if (dy >= dz) {
                return Quaternion.fromEulerAngles(0, 0, 180)
            }
            return Quaternion.fromEulerAngles(180, 0, 0)
        }
        const axis = from.crossProduct(to).normalized()
        return Quaternion.fromAxisAndAngle(axis, Math.acos(cosine) * 180 / 3.1415)
    }

    position: p_1
    rotation: _rotation()

    Model {
        source: "#Cylinder"
        scale: Qt.vector3d(root._radius / 50, 0.5 * root._length / 50, root._radius / 50)
        position: Qt.vector3d(0, 0.5 * root._length, 0)
        materials: PrincipledMaterial {
            baseColor: root.color
            lighting: PrincipledMaterial.NoLighting
        }
    }
}

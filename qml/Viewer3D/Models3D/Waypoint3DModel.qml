import QtQuick
import QtQuick3D

// One mission item in the 3D scene: a cone coloured by its kind and its label.
Node {
    id: root

    property var missionItem
    property real altitudeBias: 0

    readonly property string _name: missionItem ? missionItem.itemName : ""
    readonly property color _color: _name === "T" ? "green" : _name === "R" ? "red" : _name === "L" ? "orange" : "black"

    objectName: "waypoint3D_" + (missionItem ? missionItem.index : -1)
    position: missionItem ? Qt.vector3d(missionItem.x * 10, missionItem.y * 10, (missionItem.z + altitudeBias) * 10)
                          : Qt.vector3d(0, 0, 0)

    Model {
        source: "#Cone"
        scale: Qt.vector3d(0.1, 0.1, 0.1)
        eulerRotation.x: 90
        materials: PrincipledMaterial {
            baseColor: root._color
            lighting: PrincipledMaterial.NoLighting
        }
    }

    Node {
        eulerRotation.x: 90
        position: Qt.vector3d(-6, 0, 30)

        Text {
            textFormat: Text.PlainText
            objectName: "waypointLabel"
            color: "black"
            font.pixelSize: 20
            text: root._name === "W" ? String(root.missionItem.index) : root._name
        }
    }
}

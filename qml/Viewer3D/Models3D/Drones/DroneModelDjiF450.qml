import QtQuick
import QtQuick3D
import QtPositioning

import Zavolta.Viewer3D 1.0

// A quadcopter drawn where its vehicle is, turned along its heading, roll and pitch, with propellers that spin
// while it is armed and faster while it flies. Built from the built-in meshes (units of the part layout: the
// frame's centre lies at about (343.5, 404, 558)).
Node {
    id: root

    property var vehicle: null
    property real altitudeBias: 0
    property var gpsRef: QtPositioning.coordinate(0, 0, 0)
    property alias modelScale: scaledNode.scale

    readonly property int _mode: vehicle ? (vehicle.armed ? 1 : 0) + (vehicle.flying ? 1 : 0) : 0
    readonly property int _spinDuration: _mode === 2 ? 300 : 1000
    readonly property real _heading: _factValue("heading")
    readonly property real _roll: _factValue("roll")
    readonly property real _pitch: _factValue("pitch")
    readonly property real _altitudeRelative: _factValue("altitudeRelative")

    function _factValue(name) {
        if (!vehicle || !vehicle[name]) {
            return 0
        }
        const value = vehicle[name].value
        return (value === undefined || isNaN(value)) ? 0 : value
    }

    function _axis(value) {
        return (value === 0 || isNaN(value)) ? 0 : value
    }

    GeoCoordinateType {
        id: localPosition
        coordinate: root.vehicle ? root.vehicle.coordinate : QtPositioning.coordinate()
        gpsRef: root.gpsRef
    }

    objectName: "drone3D_" + (vehicle ? vehicle.id : 0)
    x: _axis(localPosition.localCoordinate.x) * 10
    y: _axis(localPosition.localCoordinate.y) * 10
    z: (_axis(_altitudeRelative) + altitudeBias) * 10

    Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.Linear } }
    Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.Linear } }
    Behavior on z { NumberAnimation { duration: 200; easing.type: Easing.Linear } }

    Node {
        id: yawNode
        eulerRotation: Qt.vector3d(0, 0, 90 - root._heading)
        Behavior on eulerRotation { Vector3dAnimation { duration: 100 } }

        Node {
            id: attitudeNode
            eulerRotation: Qt.vector3d(root._roll, -root._pitch, 0)
            Behavior on eulerRotation { Vector3dAnimation { duration: 100 } }

            Node {
                eulerRotation.x: 90

                Node {
                    id: scaledNode

                    Node {
                        eulerRotation: Qt.vector3d(0, 90, 0)

                        Node {
                            id: parts
                            position: Qt.vector3d(-640, -360, -155)
                            eulerRotation: Qt.vector3d(0, 45, 0)

                            // Arms from the centre to the motors.
                            Model {
                                objectName: "arm1"
                                source: "#Cube"
                                position: Qt.vector3d(343.5, 398, 670.5)
                                scale: Qt.vector3d(0.2, 0.1, 2.25)
                                materials: armWhite
                            }
                            Model {
                                objectName: "arm2"
                                source: "#Cube"
                                position: Qt.vector3d(231.5, 398, 558)
                                scale: Qt.vector3d(2.25, 0.1, 0.2)
                                materials: armRed
                            }
                            Model {
                                objectName: "arm3"
                                source: "#Cube"
                                position: Qt.vector3d(343.5, 398, 445.5)
                                scale: Qt.vector3d(0.2, 0.1, 2.25)
                                materials: armRed
                            }
                            Model {
                                objectName: "arm4"
                                source: "#Cube"
                                position: Qt.vector3d(455.5, 398, 558)
                                scale: Qt.vector3d(2.25, 0.1, 0.2)
                                materials: armWhite
                            }

                            // The frame's plates.
                            Model {
                                objectName: "topPlate"
                                source: "#Cube"
                                position: Qt.vector3d(343.5, 412, 558)
                                scale: Qt.vector3d(1.4, 0.04, 1.4)
                                materials: plateBlack
                            }
                            Model {
                                objectName: "bottomPlate"
                                source: "#Cube"
                                position: Qt.vector3d(343.5, 385, 558)
                                scale: Qt.vector3d(1.2, 0.04, 1.2)
                                materials: plateGray
                            }

                            // Motors under the propeller pivots.
                            Repeater3D {
                                model: [Qt.vector3d(343.50, 404.07, 783.00), Qt.vector3d(343.42, 404.16, 333.06),
                                        Qt.vector3d(119.51, 402.66, 557.75), Qt.vector3d(567.97, 404.00, 558.26)]
                                delegate: Model {
                                    objectName: "motor" + (index + 1)
                                    source: "#Cylinder"
                                    position: Qt.vector3d(modelData.x, modelData.y - 10, modelData.z)
                                    scale: Qt.vector3d(0.5, 0.35, 0.5)
                                    materials: plateBlack
                                }
                            }

                            // Propellers, each spinning about its own pivot.
                            Repeater3D {
                                model: [{ pivot: Qt.vector3d(343.50, 404.07, 783.00), turn: -360 },
                                        { pivot: Qt.vector3d(343.42, 404.16, 333.06), turn: -360 },
                                        { pivot: Qt.vector3d(119.51, 402.66, 557.75), turn: 360 },
                                        { pivot: Qt.vector3d(567.97, 404.00, 558.26), turn: 360 }]
                                delegate: Node {
                                    id: propellerPivot
                                    position: Qt.vector3d(modelData.pivot.x, modelData.pivot.y + 12, modelData.pivot.z)

                                    NumberAnimation on eulerRotation.y {
                                        from: 0
                                        to: modelData.turn
                                        duration: root._spinDuration
                                        loops: Animation.Infinite
                                        running: root._mode > 0
                                    }

                                    Model {
                                        objectName: "propeller" + (index + 1)
                                        source: "#Cube"
                                        scale: Qt.vector3d(2.3, 0.02, 0.2)
                                        materials: propellerGray
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Node {
        eulerRotation.x: 90
        position: Qt.vector3d(-10, 0, 30)

        Text {
            textFormat: Text.PlainText
            objectName: "droneLabel"
            color: "red"
            font.pixelSize: 25
            text: root.vehicle ? String(root.vehicle.id) : ""
        }
    }

    PrincipledMaterial {
        id: armWhite
        baseColor: "white"
        metalness: 0.2
        roughness: 0.1
        indexOfRefraction: 1.0
    }
    PrincipledMaterial {
        id: armRed
        baseColor: "red"
        metalness: 0.2
        roughness: 0.1
        indexOfRefraction: 1.0
    }
    PrincipledMaterial {
        id: plateBlack
        baseColor: "black"
        metalness: 0.9
        roughness: 0.1
        indexOfRefraction: 2.0
    }
    PrincipledMaterial {
        id: plateGray
        baseColor: "gray"
        metalness: 0.9
        roughness: 0.1
        indexOfRefraction: 2.0
    }
    PrincipledMaterial {
        id: propellerGray
        baseColor: "gray"
        metalness: 0.1
        roughness: 0.1
        indexOfRefraction: 1.0
    }
}

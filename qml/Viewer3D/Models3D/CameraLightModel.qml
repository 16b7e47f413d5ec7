import QtQuick
import QtQuick3D

// The camera rig of the 3D scene and its lights. The outer node turns the scene's z-up frame into the camera's
// y-up one; the camera starts above the origin looking down.
Node {
    id: root

    property alias cameraOneRotation: cameraPerspectiveOne.eulerRotation
    property alias cameraTwoPosition: cameraPerspectiveTwo.position
    property alias cameraOne: cameraPerspectiveOne

    property real _tilt: 0.001
    property real _pan: 0.001
    property real _zoom: 1500
    property real lightsBrightness: 0.3

    function _initialPosition() {
        return Qt.vector3d(_zoom * Math.sin(_tilt) * Math.cos(_pan), _zoom * Math.cos(_tilt),
                           _zoom * Math.sin(_tilt) * Math.sin(_pan))
    }

    function resetCamera() {
        cameraPerspectiveThree.position = Qt.vector3d(0, 0, 0)
        cameraPerspectiveThree.eulerRotation = Qt.vector3d(90, 0, 0)
        cameraPerspectiveMiddle.position = Qt.vector3d(0, 0, 0)
        cameraPerspectiveMiddle.eulerRotation = Qt.vector3d(0, 0, 0)
        cameraPerspectiveTwo.position = _initialPosition()
        cameraPerspectiveOne.position = Qt.vector3d(0, 0, 0)
        cameraPerspectiveOne.eulerRotation = Qt.vector3d(-90, 0, 0)
    }

    Node {
        id: cameraPerspectiveThree
        eulerRotation: Qt.vector3d(90, 0, 0)

        Node {
            id: cameraPerspectiveMiddle

            Node {
                id: cameraPerspectiveTwo
                position: root._initialPosition()

                PerspectiveCamera {
                    id: cameraPerspectiveOne
                    objectName: "cameraOne"
                    eulerRotation: Qt.vector3d(-90, 0, 0)
                    clipFar: 100000
                }
            }
        }
    }

    DirectionalLight { eulerRotation.x: 180; brightness: root.lightsBrightness }
    DirectionalLight { eulerRotation.x: 90; brightness: root.lightsBrightness }
    DirectionalLight { eulerRotation.x: 270; brightness: root.lightsBrightness }
    DirectionalLight { eulerRotation.y: 90; brightness: root.lightsBrightness }
    DirectionalLight { eulerRotation.y: -90; brightness: root.lightsBrightness }
    DirectionalLight { eulerRotation.x: 0; brightness: 0.6 }
}

import QtQuick
import QtQuick.Window
import QtQuick3D
import QtPositioning

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0
import Zavolta.Viewer3D 1.0
import Viewer3D 1.0

// The 3D scene: OSM buildings on the map-textured ground, every vehicle with its mission, and a camera that
// follows the active vehicle and is moved about it with the mouse, the wheel and pinches. One local metre is 10
// scene units.
View3D {
    id: topView

    property var viewer3DManager: null
    property bool isViewer3DOpen: false
    property real rotationSpeed: 0.1
    property real movementSpeed: 1
    property real zoomSpeed: 0.3

    readonly property var _gpsRef: viewer3DManager ? viewer3DManager.qmlBackend.gpsRef : QtPositioning.coordinate(0, 0, 0)
    readonly property var _viewer3DSettings: Zavolta.settingsManager ? Zavolta.settingsManager.viewer3DSettings : null
    readonly property bool _viewer3DEnabled: _viewer3DSettings ? _viewer3DSettings.enabled.rawValue : false
    readonly property var terrainTexture: cityMapLoader.item ? cityMapLoader.item.terrainTexture : null
    readonly property alias cameraRig: standAloneScene
    readonly property var _activeVehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    /// The scene items of the active vehicle, whose model the camera rig follows; null without one.
    property var followedItems: null

    camera: standAloneScene.cameraOne
    // The rig stands on the followed model, so the camera keeps its place relative to the vehicle as it moves.
    // It is part of the view's own scene, whose render nodes go with the view.
    CameraLightModel {
        id: standAloneScene
        position: topView.followedItems ? topView.followedItems.droneModel.position : Qt.vector3d(0, 0, 0)
    }

    function _updateFollowedItems() {
        followedItems = _activeVehicle ? vehicleItems(_activeVehicle.id) : null
    }

    on_ActiveVehicleChanged: _updateFollowedItems()

    environment: SceneEnvironment {
        backgroundMode: SceneEnvironment.Color
        clearColor: "#F9F9F9"
    }

    onViewer3DManagerChanged: {
        if (viewer3DManager) {
            cityMapLoader.active = true
            vehicle3DLoader.active = true
        }
    }

    on_Viewer3DEnabledChanged: {
        if (!_viewer3DEnabled) {
            cityMapLoader.active = false
            vehicle3DLoader.active = false
            viewer3DManager = null
        }
    }

    on_GpsRefChanged: {
        if (_viewer3DEnabled) {
            standAloneScene.resetCamera()
        }
    }

    /// The scene's items of the vehicle with this id, or null.
    function vehicleItems(vehicleId) {
        const repeater = vehicle3DLoader.item ? vehicle3DLoader.item.vehicleRepeater : null
        if (!repeater) {
            return null
        }
        for (let i = 0; i < repeater.count; i++) {
            const items = repeater.objectAt(i)
            if (items && items._vehicle && items._vehicle.id === vehicleId) {
                return items
            }
        }
        return null
    }

    function movementSpeedAdjustment(baseDistance, maxFactor) {
        return Math.min(Math.max(standAloneScene.cameraTwoPosition.length() / baseDistance, 1), maxFactor)
    }

    function moveCamera(newPose, lastPose) {
        const roll = standAloneScene.cameraOneRotation.x * (3.1415 / 180)
        const pitch = standAloneScene.cameraOneRotation.y * (3.1415 / 180)
        const factor = movementSpeedAdjustment(2000.0, 4)
        const dxl = (newPose.x - lastPose.x) * movementSpeed * factor
        const dyl = (newPose.y - lastPose.y) * movementSpeed * factor
        const dx = dxl * Math.cos(pitch) - dyl * Math.sin(pitch) * Math.sin(roll)
        const dy = dyl * Math.cos(roll)
        const dz = dxl * Math.sin(pitch) + dyl * Math.cos(pitch) * Math.sin(roll)
        const position = standAloneScene.cameraTwoPosition
        standAloneScene.cameraTwoPosition = Qt.vector3d(position.x - dx, position.y + dy, position.z + dz)
    }

    function rotateCamera(newPose, lastPose) {
        const rotation = standAloneScene.cameraOneRotation
        standAloneScene.cameraOneRotation = Qt.vector3d(rotation.x + (newPose.y - lastPose.y) * rotationSpeed,
                                                        rotation.y + (newPose.x - lastPose.x) * rotationSpeed,
                                                        rotation.z)
    }

    function zoomCamera(value) {
        const roll = standAloneScene.cameraOneRotation.x * (3.1415 / 180)
        const pitch = standAloneScene.cameraOneRotation.y * (3.1415 / 180)
        const dzl = value * zoomSpeed * movementSpeedAdjustment(2000.0, 4)
        const dx = -dzl * Math.cos(roll) * Math.sin(pitch)
        const dy = -dzl * Math.sin(roll)
        const dz = dzl * Math.cos(pitch) * Math.cos(roll)
        const position = standAloneScene.cameraTwoPosition
        standAloneScene.cameraTwoPosition = Qt.vector3d(position.x - dx, position.y + dy, position.z + dz)
    }

    // Ground and buildings.
    Loader3D {
        id: cityMapLoader
        active: false
        sourceComponent: Node {
            id: cityMapRoot
            property alias terrainTexture: terrainTextureManager
            property alias terrainGeometry: terrainGeometryManager

            // The building geometry joins the scene only while it holds a mesh: an empty one has no stride,
            // which the scene cannot take.
            property bool _cityMeshReady: false

            CityMapGeometry {
                id: cityMapGeometry
                modelName: "city_map"
                osmParser: topView.viewer3DManager ? topView.viewer3DManager.osmParser : null
            }

            Connections {
                target: topView.viewer3DManager ? topView.viewer3DManager.osmParser : null
                function onMapChanged() { Qt.callLater(function() { cityMapRoot._cityMeshReady = true }) }
                function onGpsRefChanged(newGpsRef, isRefSet) {
                    if (!isRefSet) {
                        cityMapRoot._cityMeshReady = false
                    }
                }
            }

            Connections {
                target: topView._viewer3DSettings ? topView._viewer3DSettings.osmFilePath : null
                function onRawValueChanged() { cityMapRoot._cityMeshReady = false }
            }

            Model {
                objectName: "cityMapModel"
                scale: Qt.vector3d(10, 10, 10)
                geometry: cityMapRoot._cityMeshReady ? cityMapGeometry : null
                materials: PrincipledMaterial {
                    baseColor: "gray"
                    metalness: 0.1
                    roughness: 0.5
                    specularAmount: 1.0
                    indexOfRefraction: 4.0
                    opacity: 1.0
                }
            }

            Model {
                objectName: "terrainModel"
                scale: Qt.vector3d(10, 10, 10)
                geometry: Viewer3DTerrainGeometry {
                    id: terrainGeometryManager
                    refCoordinate: topView._gpsRef
                }
                materials: CustomMaterial {
                    shadingMode: CustomMaterial.Unshaded
                    cullMode: Material.NoCulling
                    vertexShader: "../ShaderVertex/earthMaterial.vert"
                    fragmentShader: "../ShaderFragment/earthMaterial.frag"
                    property TextureInput someTextureMap: TextureInput {
                        texture: Texture {
                            textureData: Viewer3DTerrainTexture {
                                id: terrainTextureManager
                                osmParser: topView.viewer3DManager ? topView.viewer3DManager.osmParser : null
                                onTextureGeometryDoneChanged: {
                                    if (textureGeometryDone) {
                                        terrainGeometryManager.sectorCount = tileCount.width
                                        terrainGeometryManager.stackCount = tileCount.height
                                        terrainGeometryManager.roiMin = roiMinCoordinate
                                        terrainGeometryManager.roiMax = roiMaxCoordinate
                                        terrainGeometryManager.updateEarthData()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Vehicles with their missions.
    Loader3D {
        id: vehicle3DLoader
        active: false
        sourceComponent: Node {
            property alias vehicleRepeater: vehicleRepeater

            Repeater3D {
                id: vehicleRepeater
                model: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.vehicles : null
                onObjectAdded: Qt.callLater(topView._updateFollowedItems)
                onObjectRemoved: Qt.callLater(topView._updateFollowedItems)
                delegate: Viewer3DVehicleItems {
                    objectName: "vehicleItems3D_" + (object ? object.id : 0)
                    _vehicle: object
                    _backendQml: topView.viewer3DManager ? topView.viewer3DManager.qmlBackend : null
                    _planMasterController: masterController

                    PlanMasterController {
                        id: masterController
                        Component.onCompleted: startStaticActiveVehicle(object)
                    }
                }
            }
        }
    }

    Viewer3DProgressBar {
        objectName: "viewer3DProgressBar"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: ScreenTools.defaultFontPixelWidth
        width: Screen.width * 0.2
        progressText: qsTr("Downloading Imageries: ")
        progressValue: (cityMapLoader.active && topView.terrainTexture) ? topView.terrainTexture.textureDownloadProgress : 100
    }

    // Left drag moves the camera, right drag turns it, the wheel zooms.
    MouseArea {
        id: mouseArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        enabled: topView.isViewer3DOpen

        property point _lastPose

        onPressed: (mouse) => { _lastPose = Qt.point(mouse.x, mouse.y) }
        onPositionChanged: (mouse) => {
            const pose = Qt.point(mouse.x, mouse.y)
            if ((mouse.buttons & Qt.LeftButton) && mouse.modifiers === Qt.NoModifier) {
                topView.moveCamera(pose, _lastPose)
            } else if (mouse.buttons & Qt.RightButton) {
                topView.rotateCamera(pose, _lastPose)
            }
            _lastPose = pose
        }
        onWheel: (wheel) => { topView.zoomCamera(-wheel.angleDelta.y) }
    }

    PinchHandler {
        id: pinchHandler
        target: null
        enabled: topView.isViewer3DOpen

        property real _previousZoom: 0
        property point _previousCentroid

        onActiveChanged: {
            if (active) {
                _previousZoom = 0
                _previousCentroid = centroid.position
            }
        }
        onActiveScaleChanged: {
            const zoom = activeScale > 1 ? activeScale - 1 : -(1 / activeScale - 1)
            topView.zoomCamera(-1000 * (zoom - _previousZoom))
            _previousZoom = zoom
        }
        onCentroidChanged: {
            if (active) {
                topView.rotateCamera(centroid.position, _previousCentroid)
                _previousCentroid = centroid.position
            }
        }
    }
}

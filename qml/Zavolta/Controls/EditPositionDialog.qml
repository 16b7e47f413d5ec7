import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0

// "Edit Position": the caller's coordinate as latitude/longitude, UTM or MGRS, moved from the chosen form or to
// the active vehicle's position.
Dialog {
    id: root
    title: qsTr("Edit Position")
    modal: true
    standardButtons: Dialog.Cancel

    property alias coordinate: controller.coordinate
    property bool showSetPositionFromVehicle: true
    /// Whether there is an active vehicle to take the position from.
    property bool vehicleAvailable: false

    EditPositionDialogController {
        id: controller
        Component.onCompleted: initValues()
    }

    readonly property var _systems: {
        var systems = [qsTr("Geographic"), qsTr("Universal Transverse Mercator"), qsTr("Military Grid Reference")]
        if (showSetPositionFromVehicle && vehicleAvailable) {
            systems.push(qsTr("Vehicle Position"))
        }
        return systems
    }

    function _store(field, fact) {
        if (fact.validate(field.text, false) === "") {
            fact.value = field.text
        }
    }

    ColumnLayout {
        spacing: 6

        Label { text: qsTr("Coordinate System") }
        ComboBox {
            id: systemCombo
            objectName: "coordinateSystem"
            model: root._systems
            Layout.fillWidth: true
        }

        GridLayout {
            objectName: "geographicForm"
            visible: systemCombo.currentIndex === 0
            columns: 2
            Label { text: qsTr("Latitude") }
            TextField { id: latitudeField; objectName: "latitude"; text: controller.latitude.valueString }
            Label { text: qsTr("Longitude") }
            TextField { id: longitudeField; objectName: "longitude"; text: controller.longitude.valueString }
            Button {
                objectName: "moveGeographic"
                text: qsTr("Move")
                onClicked: {
                    root._store(latitudeField, controller.latitude)
                    root._store(longitudeField, controller.longitude)
                    controller.setFromGeo()
                    root.close()
                }
            }
        }

        GridLayout {
            objectName: "utmForm"
            visible: systemCombo.currentIndex === 1
            columns: 2
            Label { text: qsTr("Zone") }
            TextField { id: zoneField; objectName: "zone"; text: controller.zone.valueString }
            Label { text: qsTr("Hemisphere") }
            PlainComboBox {
                id: hemisphereCombo
                objectName: "hemisphere"
                model: controller.hemisphere.enumStrings
                currentIndex: Number(controller.hemisphere.rawValue)
            }
            Label { text: qsTr("Easting") }
            TextField { id: eastingField; objectName: "easting"; text: controller.easting.valueString }
            Label { text: qsTr("Northing") }
            TextField { id: northingField; objectName: "northing"; text: controller.northing.valueString }
            Button {
                objectName: "moveUTM"
                text: qsTr("Move")
                onClicked: {
                    root._store(zoneField, controller.zone)
                    controller.hemisphere.rawValue = hemisphereCombo.currentIndex
                    root._store(eastingField, controller.easting)
                    root._store(northingField, controller.northing)
                    controller.setFromUTM()
                    root.close()
                }
            }
        }

        GridLayout {
            objectName: "mgrsForm"
            visible: systemCombo.currentIndex === 2
            columns: 2
            Label { text: qsTr("MGRS") }
            TextField { id: mgrsField; objectName: "mgrs"; text: controller.mgrs.valueString }
            Button {
                objectName: "moveMGRS"
                text: qsTr("Move")
                onClicked: {
                    controller.mgrs.rawValue = mgrsField.text
                    controller.setFromMGRS()
                    root.close()
                }
            }
        }

        Button {
            objectName: "moveVehicle"
            visible: systemCombo.currentIndex === 3
            text: qsTr("Move")
            onClicked: {
                controller.setFromVehicle()
                root.close()
            }
        }
    }
}

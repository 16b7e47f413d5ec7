import QtQuick
import QtQuick.Controls

import "qrc:/qml/Zavolta/VehicleSetup"
import "qrc:/Plugins/ParamsAuth/qml"
import "qrc:/Plugins/ParamsExt/qml"

// The edition's parameter page: the core editor with the password lock over it, the resets that clear the
// vehicle's settings document first, and the wider parameter file filters.
Item {
    id: page

    /// Handed in by the setup view's loader; the page needs none.
    property var vehicleComponent: null

    ParameterEditorView {
        id: editor
        anchors.fill: parent
        coreResetItems: false
        fileFilters: resetDialogs.fileFilters(fileExtension)

        Component.onCompleted: {
            var menu = editor.toolsMenu
            // After "Refresh": the two resets; at the end the lock's entry, after a separator.
            menu.insertItem(1, resetDefaultsItem)
            menu.insertItem(2, resetVehicleConfigItem)
            menu.addItem(lockSeparator)
            menu.addItem(lockItem)
        }
    }

    ParamsExtMenuItem { id: resetDefaultsItem; objectName: "paramsExtResetDefaults"; dialogs: resetDialogs; resetType: 1 }
    ParamsExtMenuItem { id: resetVehicleConfigItem; objectName: "paramsExtResetVehicleConfig"; dialogs: resetDialogs; resetType: 2 }
    MenuSeparator { id: lockSeparator; visible: lockItem.visible }
    ParamsAuthMenuItem { id: lockItem; lock: lock }

    ParamsExtResetDialogs {
        id: resetDialogs
        controller: editor.controller
        vehicle: editor.vehicle
    }

    ParamsAuthLock {
        id: lock
    }
}

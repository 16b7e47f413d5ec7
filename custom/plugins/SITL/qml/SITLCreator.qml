import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import QtPositioning

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The simulator creation form: category and model, count, first id, home, simulator version, and the two
// create buttons (separate simulators, or one chained simulator behind one link).
Item {
    id: root
    objectName: "sitlCreator"

    signal gotoFirst()

    implicitHeight: grid.implicitHeight + ScreenTools.defaultFontPixelHeight

    readonly property var simulator: SITLPlugin.simulator
    readonly property var sitlSettings: simulator ? simulator.settings : null

    QtObject {
        id: _state
        property bool initialised: false
        property int currentType: root.sitlSettings ? root.sitlSettings.type.rawValue : 1
        property int structureType: root.sitlSettings ? root.sitlSettings.structure.rawValue : 2
        property int count: root.sitlSettings ? root.sitlSettings.count.rawValue : 1
        property int id: root.sitlSettings ? root.sitlSettings.id.rawValue : 1
        property int version: Simulator.NoneVersion
        property var homePosition: root.simulator ? root.simulator.homePosition : QtPositioning.coordinate()
        property bool downloading: root.simulator ? root.simulator.downloading : false
        property bool downloadFlag: false

        onCurrentTypeChanged: if (initialised && root.sitlSettings) root.sitlSettings.type.rawValue = currentType
        onStructureTypeChanged: if (initialised && root.sitlSettings) root.sitlSettings.structure.rawValue = structureType
        onCountChanged: if (initialised && root.sitlSettings) root.sitlSettings.count.rawValue = count
        onIdChanged: if (initialised && root.sitlSettings) root.sitlSettings.id.rawValue = id
        onHomePositionChanged: if (initialised && root.simulator) root.simulator.homePosition = homePosition
        onDownloadingChanged: {
            if (downloading) {
                downloadFlag = true
            } else if (downloadFlag) {
                downloadFlag = false
                root.gotoFirst()
            }
        }
    }

    readonly property bool _canCreate: _state.structureType >= 0 && _state.count > 0 && _state.id > 0
                                       && _state.count + _state.id - 1 < 256 && !_state.downloading

    function _listOf(type) {
        if (!simulator) return []
        return type === 0 ? simulator.planeList : type === 1 ? simulator.copterList : type === 2 ? simulator.roverList : []
    }

    function _loadModels(type, keepStructure) {
        var list = _listOf(type)
        var names = []
        var selected = 0
        for (var i = 0; i < list.length; i++) {
            names.push(list[i].name)
            if (keepStructure && list[i].value === _state.structureType) {
                selected = i
            }
        }
        modelBox.entries = list
        modelBox.model = names
        modelBox.currentIndex = names.length > 0 ? selected : -1
        if (list.length > 0) {
            _state.structureType = list[selected].value
        }
    }

    function _create(seperate) {
        var count = parseInt(countField.text)
        var startId = parseInt(idField.text)
        if (_state.structureType < 0 || !(count > 0) || !(startId > 0)) {
            return false
        }
        _state.count = count
        _state.id = startId
        if (_state.version !== Simulator.NoneVersion && simulator.numOfRunningConn() !== 0) {
            updateDialog.seperate = seperate
            updateDialog.open()
            return false
        }
        var done = simulator.addConnection(_state.homePosition, _state.structureType, count, startId, _state.version, seperate)
        if (done) {
            root.gotoFirst()
        }
        return done
    }

    function _dialogCreate(force) {
        var count = parseInt(countField.text), startId = parseInt(idField.text)
        if (force) {
            simulator.addConnectionForceUpdate(_state.homePosition, _state.structureType, count, startId, _state.version,
                                               updateDialog.seperate)
        } else if (simulator.addConnection(_state.homePosition, _state.structureType, count, startId, _state.version,
                                           updateDialog.seperate)) {
            root.gotoFirst()
        }
    }

    Component.onCompleted: {
        _loadModels(_state.currentType, true)
        _state.initialised = true
        if (simulator) {
            simulator.updateDefaultHomePosition()
        }
    }

    Connections {
        target: root.simulator
        function onCreateCompleted() {
            if (!root.simulator.downloading) {
                root.gotoFirst()
            }
        }
    }

    ZvtPalette { id: zvtPalette; colorGroupEnabled: true }

    GridLayout {
        id: grid
        width: parent.width
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 2

        Label { text: qsTr("Type:") }
        Row {
            spacing: ScreenTools.defaultFontPixelWidth
            Repeater {
                model: ["qrc:/Plugins/SITL/img/plane.png", "qrc:/Plugins/SITL/img/copter.png", "qrc:/Plugins/SITL/img/rover.png"]
                SITLVehicleItem {
                    objectName: "sitlType" + index
                    source: modelData
                    selected: _state.currentType === index
                    onClicked: {
                        _state.currentType = index
                        root._loadModels(index, false)
                    }
                }
            }
        }

        Label { text: qsTr("Model:") }
        ComboBox {
            id: modelBox
            objectName: "sitlModelBox"
            property var entries: []
            Layout.fillWidth: true
            onActivated: function (index) {
                if (index >= 0 && index < entries.length) {
                    _state.structureType = entries[index].value
                }
            }
        }

        Label { text: qsTr("Count:") }
        TextField {
            id: countField
            objectName: "sitlCountField"
            Layout.fillWidth: true
            text: _state.count
            validator: IntValidator { bottom: 1; top: 255 }
            onTextChanged: { var v = parseInt(text); _state.count = isNaN(v) ? 0 : v }
            onEditingFinished: { var v = parseInt(text); _state.count = isNaN(v) ? 0 : v }
        }

        Label { text: qsTr("Start ID:") }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: idField
                objectName: "sitlStartIdField"
                Layout.fillWidth: true
                text: _state.id
                validator: IntValidator { bottom: 1; top: 255 }
                onTextChanged: { var v = parseInt(text); _state.id = isNaN(v) ? 0 : v }
                onEditingFinished: { var v = parseInt(text); _state.id = isNaN(v) ? 0 : v }
            }
            CheckBox {
                objectName: "sitlAutoFindId"
                text: qsTr("Auto skip used ID")
                checked: root.sitlSettings ? root.sitlSettings.autoFindId.rawValue : false
                onClicked: if (root.sitlSettings) root.sitlSettings.autoFindId.rawValue = checked
            }
        }

        Label { text: qsTr("lng:") }
        TextField {
            id: lngField
            objectName: "sitlLngField"
            Layout.fillWidth: true
            text: _state.homePosition && _state.homePosition.isValid ? _state.homePosition.longitude.toFixed(7) : ""
            validator: DoubleValidator { bottom: -180; top: 180 }
            onEditingFinished: _state.homePosition = QtPositioning.coordinate(_state.homePosition.latitude, parseFloat(text))
        }

        Label { text: qsTr("lat:") }
        TextField {
            id: latField
            objectName: "sitlLatField"
            Layout.fillWidth: true
            text: _state.homePosition && _state.homePosition.isValid ? _state.homePosition.latitude.toFixed(7) : ""
            validator: DoubleValidator { bottom: -90; top: 90 }
            onEditingFinished: _state.homePosition = QtPositioning.coordinate(parseFloat(text), _state.homePosition.longitude)
        }

        SITLMap {
            id: homeMap
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.preferredHeight: width * 0.8
            center: _state.homePosition && _state.homePosition.isValid ? _state.homePosition : QtPositioning.coordinate(0, 0)
            pickCoord: _state.homePosition
            onCoordSelected: function (coord) { _state.homePosition = QtPositioning.coordinate(coord.latitude, coord.longitude) }

            Image {
                visible: !ScreenTools.isMobile
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: ScreenTools.defaultFontPixelWidth / 2
                width: ScreenTools.defaultFontPixelHeight * 1.5
                height: width
                source: "qrc:/res/Download.svg"
                MouseArea { anchors.fill: parent; onClicked: homeWindow.show() }
            }
        }

        Label { text: qsTr("Sim Ver:") }
        Row {
            spacing: ScreenTools.defaultFontPixelWidth
            RadioButton {
                objectName: "sitlLatest"
                text: qsTr("Latest version")
                checked: _state.version === Simulator.MasterVersion
                onClicked: _state.version = Simulator.MasterVersion
            }
            RadioButton {
                objectName: "sitlStable"
                text: qsTr("Stable version")
                checked: _state.version === Simulator.StableVersion
                onClicked: _state.version = Simulator.StableVersion
            }
            RadioButton {
                objectName: "sitlNoUpdate"
                text: qsTr("No update")
                checked: _state.version === Simulator.NoneVersion
                onClicked: _state.version = Simulator.NoneVersion
            }
        }

        Label { text: qsTr("Downloading:"); visible: _state.downloading }
        RowLayout {
            visible: _state.downloading
            Layout.fillWidth: true
            ProgressBar {
                objectName: "sitlDownloadProgress"
                Layout.fillWidth: true
                value: root.simulator ? root.simulator.downloadProcess : 0
            }
            Label { textFormat: Text.PlainText; text: Math.floor((root.simulator ? root.simulator.downloadProcess : 0) * 100) + "%" }
        }

        Item { width: 1; height: 1; visible: !_state.downloading }
        Row {
            visible: !_state.downloading
            spacing: ScreenTools.defaultFontPixelWidth
            Button {
                objectName: "sitlCreateMulti"
                text: qsTr("Create\n(Multi Conn)")
                enabled: root._canCreate
                onClicked: root._create(true)
            }
            Button {
                objectName: "sitlCreateSingle"
                text: qsTr("Create\n(Single Conn)")
                enabled: root._canCreate
                onClicked: root._create(false)
            }
            Button {
                objectName: "sitlMapButton"
                text: qsTr("Map")
                visible: false
                onClicked: mapDialog.open()
            }
        }
    }

    Dialog {
        id: updateDialog
        objectName: "sitlUpdateDialog"
        property bool seperate: false
        title: qsTr("Simulator Creator")
        modal: true
        width: ScreenTools.defaultFontPixelWidth * 60
        anchors.centerIn: Overlay.overlay
        contentItem: Label {
            text: qsTr("The same type of simulator is already running, and the simulator cannot be updated. Please confirm the operation.")
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "sitlDisconnectAndUpdate"
                text: qsTr("Disconnect and Update")
                onClicked: { updateDialog.close(); root._dialogCreate(true) }
            }
            Button {
                objectName: "sitlDialogNoUpdate"
                text: qsTr("No update")
                onClicked: { updateDialog.close(); root._dialogCreate(false) }
            }
            Button {
                objectName: "sitlDialogCancel"
                text: qsTr("Cancel")
                onClicked: updateDialog.close()
            }
        }
    }

    Dialog {
        id: mapDialog
        title: qsTr("Home Selector")
        modal: true
        standardButtons: Dialog.Cancel | Dialog.Ok
        width: ScreenTools.defaultFontPixelWidth * 80
        height: ScreenTools.defaultFontPixelHeight * 30
        property var picked: _state.homePosition
        contentItem: Loader {
            active: mapDialog.visible
            sourceComponent: SITLMap {
                center: _state.homePosition && _state.homePosition.isValid ? _state.homePosition : QtPositioning.coordinate(0, 0)
                pickCoord: mapDialog.picked
                onCoordSelected: function (coord) { mapDialog.picked = coord }
            }
        }
        onAccepted: _state.homePosition = QtPositioning.coordinate(picked.latitude, picked.longitude)
    }

    // The same map in a window of its own, made when it is first asked for.
    Loader {
        id: homeWindow
        active: false
        function show() { active = true; item.show() }
        sourceComponent: Window {
            title: qsTr("Home Selector")
            width: ScreenTools.defaultFontPixelWidth * 80
            height: ScreenTools.defaultFontPixelHeight * 30
            SITLMap {
                anchors.fill: parent
                center: _state.homePosition && _state.homePosition.isValid ? _state.homePosition : QtPositioning.coordinate(0, 0)
                pickCoord: _state.homePosition
                onCoordSelected: function (coord) { _state.homePosition = QtPositioning.coordinate(coord.latitude, coord.longitude) }
            }
        }
    }
}

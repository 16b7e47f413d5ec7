import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Map
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The editor of a new offline tile set: the area is the map as shown, the zoom range is picked with two
// sliders; the tile count and size of the download are shown as they change. Download waits for a name no
// set has and for a count within the offline-maps setting's limit.
Item {
    id: root
    objectName: "offlineMapEditor"

    readonly property var manager: Zavolta.mapEngineManager
    readonly property var settings: Zavolta.settingsManager
    readonly property var offlineSettings: settings ? settings.offlineMapsSettings : null
    readonly property var flightMapSettings: settings ? settings.flightMapSettings : null
    readonly property int maxTiles: offlineSettings ? offlineSettings.maxTilesForDownload.rawValue : 100000
    readonly property int zoomFrom: 1
    readonly property int zoomTo: 20

    /// "Provider Type", the map type of the set.
    property string mapTypeName: ""
    readonly property string provider: mapTypeName.indexOf(" ") < 0 ? mapTypeName : mapTypeName.substring(0, mapTypeName.indexOf(" "))
    readonly property string type: mapTypeName.indexOf(" ") < 0 ? "" : mapTypeName.substring(mapTypeName.indexOf(" ") + 1)
    readonly property var typeList: provider !== "" ? manager.mapTypeList("^" + _escaped(provider) + " ") : []
    readonly property bool tooManyTiles: manager.tileCount > maxTiles
    readonly property bool canDownload: nameField.text.trim() !== "" && !tooManyTiles
    /// Why the last Download was refused ("" when none was).
    property string downloadError: ""
    /// The proposed name follows the list until the user types one.
    property bool nameEdited: false

    signal closed()

    function _escaped(text) {
        return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
    }

    function selectProvider(name) {
        if (name === provider) {
            return
        }
        var types = manager.mapTypeList("^" + _escaped(name) + " ")
        var newType = types.indexOf(type) >= 0 ? type : (types.length > 0 ? types[0] : "")
        mapTypeName = newType !== "" ? name + " " + newType : name
    }

    function selectType(name) {
        mapTypeName = provider + " " + name
    }

    function _applyMapType() {
        if (!_ready) {
            return
        }
        if (map.mapReady && mapTypeName !== "" && !map.setActiveMapTypeByName(mapTypeName)) {
            console.warn("Map type not available:", mapTypeName)
        }
        updateEstimate()
    }

    /// The estimate for the visible map, the zoom range and the map type.
    function updateEstimate() {
        if (!_ready || !map.mapReady || map.width <= 0 || map.height <= 0) {
            return
        }
        var topLeft = map.toCoordinate(Qt.point(0, 0), false)
        var bottomRight = map.toCoordinate(Qt.point(map.width, map.height), false)
        manager.updateForCurrentView(topLeft.longitude, topLeft.latitude, bottomRight.longitude, bottomRight.latitude,
                                     minZoomSlider.value, maxZoomSlider.value, mapTypeName)
    }
    function _scheduleEstimate() {
        Qt.callLater(updateEstimate)
    }

    /// Starts the download and closes; false, with the reason shown, when the name or the count refuses it.
    function download() {
        var name = nameField.text.trim()
        if (name === "") {
            downloadError = qsTr("A tile set needs a name.")
            return false
        }
        if (tooManyTiles) {
            downloadError = qsTr("Too many tiles.")
            return false
        }
        if (manager.findName(name)) {
            downloadError = qsTr("A tile set named \"%1\" exists already.").arg(name)
            return false
        }
        downloadError = ""
        manager.startDownload(name, mapTypeName)
        manager.saveSetting("lastMapType", mapTypeName)
        closed()
        return true
    }

    /// Set once the editor is complete: the handlers wait for it.
    property bool _ready: false

    Component.onCompleted: {
        var flightType = flightMapSettings ? flightMapSettings.mapProvider.rawValue + " " + flightMapSettings.mapType.rawValue : ""
        mapTypeName = manager.loadSetting("lastMapType", flightType)
        if (typeList.indexOf(type) < 0 && typeList.length > 0) {
            mapTypeName = provider + " " + typeList[0]
        }
        nameField.text = manager.getUniqueName()
        _ready = true
        _applyMapType()
    }
    onMapTypeNameChanged: _applyMapType()

    Connections {
        target: root.manager
        function onTileSetsChanged() {
            if (!root.nameEdited) {
                nameField.text = root.manager.getUniqueName()
            }
        }
    }

    ZvtPalette { id: zvtPal }

    Plugin { id: mapPlugin; name: "Zavolta" }

    RowLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelWidth

        Map {
            id: map
            objectName: "offlineMapEditorMap"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            plugin: mapPlugin
            Component.onCompleted: {
                center = Zavolta.flightMapPosition
                zoomLevel = Zavolta.flightMapZoom
            }
            onMapReadyChanged: root._applyMapType()
            onCenterChanged: root._scheduleEstimate()
            onZoomLevelChanged: root._scheduleEstimate()
            onWidthChanged: root._scheduleEstimate()
            onHeightChanged: root._scheduleEstimate()

            // The area of the set is the map as shown: its edge drawn over the map.
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.color: zvtPal.mapIndicator
                border.width: 2
            }
        }

        ScrollView {
            id: panel
            objectName: "offlineMapEditorPanel"
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth

            ColumnLayout {
                width: panel.availableWidth
                spacing: ScreenTools.defaultFontPixelHeight / 2

                Label {
                    text: qsTr("New tile set")
                    font.pointSize: ScreenTools.largeFontPointSize
                    font.bold: true
                    color: zvtPal.text
                }
                Label {
                    text: qsTr("The set holds the area the map shows. Pan and zoom the map to choose it.")
                    color: zvtPal.text
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }

                Label { text: qsTr("Name"); color: zvtPal.text }
                TextField {
                    id: nameField
                    objectName: "tileSetNameField"
                    Layout.fillWidth: true
                    selectByMouse: true
                    onTextEdited: {
                        root.nameEdited = true
                        root.downloadError = ""
                    }
                }

                Label { text: qsTr("Map provider"); color: zvtPal.text }
                ComboBox {
                    objectName: "mapProviderCombo"
                    Layout.fillWidth: true
                    model: root.manager.mapProviderList
                    currentIndex: root.manager.mapProviderList.indexOf(root.provider)
                    onActivated: function(index) { root.selectProvider(textAt(index)) }
                }
                Label { text: qsTr("Map type"); color: zvtPal.text }
                ComboBox {
                    objectName: "mapTypeCombo"
                    Layout.fillWidth: true
                    model: root.typeList
                    currentIndex: root.typeList.indexOf(root.type)
                    onActivated: function(index) { root.selectType(textAt(index)) }
                }

                Label {
                    textFormat: Text.PlainText
                    objectName: "minZoomLabel"
                    text: qsTr("Minimum zoom: %1").arg(minZoomSlider.value)
                    color: zvtPal.text
                }
                Slider {
                    id: minZoomSlider
                    objectName: "minZoomSlider"
                    Layout.fillWidth: true
                    from: root.zoomFrom
                    to: root.zoomTo
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: root.offlineSettings ? root.offlineSettings.minZoomLevelDownload.rawValue : 13
                    onValueChanged: {
                        if (!root._ready) {
                            return
                        }
                        if (maxZoomSlider.value < value) {
                            maxZoomSlider.value = value
                        }
                        root._scheduleEstimate()
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "maxZoomLabel"
                    text: qsTr("Maximum zoom: %1").arg(maxZoomSlider.value)
                    color: zvtPal.text
                }
                Slider {
                    id: maxZoomSlider
                    objectName: "maxZoomSlider"
                    Layout.fillWidth: true
                    from: root.zoomFrom
                    to: root.zoomTo
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: root.offlineSettings ? root.offlineSettings.maxZoomLevelDownload.rawValue : 19
                    onValueChanged: {
                        if (!root._ready) {
                            return
                        }
                        if (minZoomSlider.value > value) {
                            minZoomSlider.value = value
                        }
                        root._scheduleEstimate()
                    }
                }

                CheckBox {
                    objectName: "fetchElevationCheck"
                    text: qsTr("Fetch elevation data")
                    checked: root.manager.fetchElevation
                    onToggled: {
                        root.manager.fetchElevation = checked
                        root._scheduleEstimate()
                    }
                }

                GridLayout {
                    columns: 2
                    columnSpacing: ScreenTools.defaultFontPixelWidth
                    Label { text: qsTr("Tile count"); color: zvtPal.text }
                    Label { textFormat: Text.PlainText; objectName: "tileCountText"; text: root.manager.tileCountStr; color: zvtPal.text; font.bold: true }
                    Label { text: qsTr("Estimated size"); color: zvtPal.text }
                    Label { textFormat: Text.PlainText; objectName: "tileSizeText"; text: root.manager.tileSizeStr; color: zvtPal.text; font.bold: true }
                }
                Label {
                    objectName: "tileLimitWarning"
                    visible: root.tooManyTiles
                    text: qsTr("Too many tiles: at most %1 are downloaded at once. Zoom the map in or lower the maximum zoom.")
                          .arg(root.maxTiles)
                    color: zvtPal.warningText
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "downloadError"
                    visible: root.downloadError !== ""
                    text: root.downloadError
                    color: zvtPal.warningText
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }

                RowLayout {
                    Button {
                        objectName: "downloadButton"
                        text: qsTr("Download")
                        enabled: root.canDownload
                        onClicked: root.download()
                    }
                    Button {
                        objectName: "editorCancelButton"
                        text: qsTr("Cancel")
                        onClicked: root.closed()
                    }
                }
            }
        }
    }
}

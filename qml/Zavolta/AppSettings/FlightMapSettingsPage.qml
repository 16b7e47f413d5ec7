import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../FactControls"

// The flight map's tiles: a provider and one of its map types from the catalogue, the access settings of the
// providers that need them, and the elevation provider. A stored choice the catalogue does not hold is named.
ScrollView {
    id: root
    objectName: "flightMapSettingsPage"
    clip: true
    contentWidth: availableWidth

    property var group: null
    property string title: ""

    readonly property var engine: Zavolta.mapEngineManager
    readonly property var appSettings: Zavolta.settingsManager ? Zavolta.settingsManager.appSettings : null
    readonly property string provider: group ? group.mapProvider.rawValue : ""
    readonly property string mapType: group ? group.mapType.rawValue : ""
    readonly property var providers: engine ? engine.mapProviderList : []
    readonly property var mapTypes: engine && provider !== "" ? engine.mapTypeList("^" + _escaped(provider) + " ") : []
    readonly property bool available: engine !== null && engine.mapList.indexOf(provider + " " + mapType) >= 0
    /// The settings a provider's tiles need, by the provider's name.
    readonly property var accessFacts: {
        if (!appSettings) {
            return []
        }
        switch (provider) {
        case "Mapbox": return [appSettings.mapboxToken, appSettings.mapboxAccount, appSettings.mapboxStyle]
        case "Esri": return [appSettings.esriToken]
        case "TianDiTu": return [appSettings.tiandituToken]
        case "VWorld": return [appSettings.vworldToken]
        case "LINZ": return [appSettings.linzToken]
        case "CustomURL": return [appSettings.customURL]
        }
        return []
    }
    /// Access settings the provider's tiles cannot do without, left empty.
    readonly property bool accessMissing: {
        for (var i = 0; i < accessFacts.length; i++) {
            var fact = accessFacts[i]
            var required = fact.name !== "mapboxAccount" && fact.name !== "mapboxStyle"
            if (required && fact.valueString === "" && !(fact.secret === true && fact.rawValue !== "")) {
                return true
            }
        }
        return false
    }

    function _escaped(text) {
        return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
    }

    /// Takes this provider; its first map type unless it offers the one chosen already.
    function chooseProvider(name) {
        if (!group || !engine) {
            return
        }
        var types = engine.mapTypeList("^" + _escaped(name) + " ")
        group.mapProvider.rawValue = name
        if (types.length > 0 && types.indexOf(mapType) < 0) {
            group.mapType.rawValue = types[0]
        }
    }

    ZvtPalette { id: zvtPal }

    ColumnLayout {
        width: root.availableWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            textFormat: Text.PlainText
            text: root.title
            font.pointSize: ScreenTools.largeFontPointSize
            font.bold: true
            color: zvtPal.text
        }

        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth * 2
            rowSpacing: ScreenTools.defaultFontPixelHeight / 2

            Label { text: qsTr("Map Provider"); color: zvtPal.text; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24 }
            ComboBox {
                objectName: "mapProviderCombo"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                model: root.providers
                currentIndex: root.providers.indexOf(root.provider)
                onActivated: (index) => root.chooseProvider(root.providers[index])
            }

            Label { text: qsTr("Map Type"); color: zvtPal.text }
            ComboBox {
                objectName: "mapTypeCombo"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                model: root.mapTypes
                currentIndex: root.mapTypes.indexOf(root.mapType)
                onActivated: (index) => { if (root.group) root.group.mapType.rawValue = root.mapTypes[index] }
            }

            Repeater {
                model: root.accessFacts
                delegate: Label {
                    textFormat: Text.PlainText
                    required property var modelData
                    required property int index
                    Layout.row: 2 + index
                    Layout.column: 0
                    text: modelData.shortDescription !== "" ? modelData.shortDescription : modelData.name
                    color: zvtPal.text
                    wrapMode: Text.WordWrap
                    Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 24
                }
            }
            Repeater {
                model: root.accessFacts
                delegate: FactEditor {
                    required property var modelData
                    required property int index
                    Layout.row: 2 + index
                    Layout.column: 1
                    fact: modelData
                }
            }

            Label {
                textFormat: Text.PlainText
                Layout.row: 2 + root.accessFacts.length
                Layout.column: 0
                text: root.group ? root.group.elevationMapProvider.shortDescription || qsTr("Elevation Provider") : ""
                color: zvtPal.text
                wrapMode: Text.WordWrap
                Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 24
            }
            ComboBox {
                objectName: "elevationProviderCombo"
                Layout.row: 2 + root.accessFacts.length
                Layout.column: 1
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 28
                readonly property var providers: root.engine ? root.engine.elevationProviderList : []
                model: providers
                currentIndex: root.group ? providers.indexOf(root.group.elevationMapProvider.rawValue) : -1
                onActivated: (index) => { if (root.group) root.group.elevationMapProvider.rawValue = providers[index] }
            }
        }

        Label {
            objectName: "mapTypeProblem"
            visible: text !== ""
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: zvtPal.colorOrange
            text: !root.available
                  ? qsTr("The map type \"%1\" cannot be shown: the station has no such map. Choose a provider and a map type above.")
                        .arg((root.provider + " " + root.mapType).trim())
                  : (root.accessMissing ? qsTr("The map type \"%1\" shows no tiles until its access settings above are filled in.")
                                              .arg(root.provider + " " + root.mapType) : "")
        }
    }
}

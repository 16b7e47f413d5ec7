import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

import Zavolta.FactSystem 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0
import Custom.Widgets 1.0

// The "Position" page: the receivers of both GPS slots (① selection), the wiring guide with the CAN node ids of
// a two-CAN pair (②), and LED, buzzer and safety switch of the Tarn receivers (③). The GPS settings write the
// slots; the page writes only LED, buzzer and safety.
Item {
    id: page
    objectName: "gpsSettingsPage"

    property var vehicleComponent: null

    readonly property var vehicle: controller.vehicle
    readonly property var gpsSettings: vehicle && typeof GPSSettingsManagerPlugin !== "undefined"
                                       ? GPSSettingsManagerPlugin.getGPSSettings(vehicle) : null
    readonly property var gps1: gpsSettings ? gpsSettings.gps1 : null
    readonly property var gps2: gpsSettings ? gpsSettings.gps2 : null
    readonly property var store: gpsSettings ? gpsSettings.dbcanGPSProvider : null
    readonly property var rebooter: vehicle && typeof RebootManagerPlugin !== "undefined"
                                    ? RebootManagerPlugin.getRebooter(vehicle) : null

    readonly property bool configured: gpsSettings !== null && gpsSettings.configState === GPSSettings.ConfigStateConfigured
    property bool editRequested: false
    readonly property bool editMode: !configured || editRequested
    readonly property bool running: gpsSettings !== null && gpsSettings.running

    /// 0 selection, 1 connection guide, 2 LED/buzzer/safety.
    property int view: 0
    property bool guideReadOnly: false
    property bool guideFromSelection: false
    property bool ledReadOnly: true

    property int choice1: -1
    property int choice2: -1
    readonly property int slot2Choice: selectorGroup.selector2.slotOn ? choice2 : -1
    readonly property var row1: gps1 && choice1 > 0 ? gps1.getGPS(choice1) : null
    readonly property var row2: gps2 && slot2Choice > 0 ? gps2.getGPS(slot2Choice) : null
    readonly property bool choiceChanged: gps1 !== null && gps2 !== null
                                          && (Math.max(choice1, 0) !== Math.max(gps1.currentIndex, 0)
                                              || Math.max(slot2Choice, 0) !== Math.max(gps2.currentIndex, 0))
    readonly property bool conflicting: gpsSettings !== null && gpsSettings.isGPSConflicting(row1, row2)
    readonly property bool hasRow: row1 !== null || row2 !== null
    readonly property bool containsTarn: (row1 !== null && row1.isTarn) || (row2 !== null && row2.isTarn)
    readonly property bool storeReady: store !== null && store.initialized && store.state !== DBCANGPSProvider.WriteStateRunning
    readonly property string safetyParameter: controller.parameterExists(-1, "BRD_SAFETYENABLE") ? "BRD_SAFETYENABLE" : "BRD_SAFETY_DEFLT"

    FactPanelController { id: controller }
    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    function fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name, false) : null
    }
    function _banner(text) {
        var window = page.Window.window
        if (window && typeof window.showBannerMessage === "function") {
            window.showBannerMessage(text)
        }
    }
    function _takeConfigured() {
        choice1 = gps1 ? gps1.currentIndex : -1
        choice2 = gps2 ? gps2.currentIndex : -1
    }

    function openGuide(readOnly) {
        guideReadOnly = readOnly
        guideFromSelection = !readOnly
        view = 1
    }
    function openLed(readOnly) {
        ledReadOnly = readOnly
        view = 2
    }
    function backToSelection(edit) {
        if (edit) {
            editRequested = true
        }
        view = 0
    }
    function showUnmodifiable() {
        unmodifiableDialog.open()
    }

    function confirmSelection() {
        if (choiceChanged && row1 !== null && row2 !== null && row1.isCAN && row2.isCAN) {
            dualCanDialog.open()
        } else if (choiceChanged) {
            store.clear()
            openGuide(false)
        } else {
            store.clear()
            writeToVehicle(true)
        }
    }
    function saveDualCan() {
        var text = JSON.stringify([selectorGroup.selector1.pack(), selectorGroup.selector2.pack()])
        store.save(text, row1.rebootRequiredParams(), row2.rebootRequiredParams())
    }
    function confirmGuide(nodeID1, nodeID2) {
        var twoCAN = row1 !== null && row2 !== null && row1.isCAN && row2.isCAN
        if (twoCAN) {
            row1.nodeID = nodeID1
            row2.nodeID = nodeID2
        } else {
            if (row1 !== null && row1.isCAN) row1.nodeID = 0
            if (row2 !== null && row2.isCAN) row2.nodeID = 0
        }
        store.clear()
        writeToVehicle(false)
        if (containsTarn) {
            openLed(false)
        }
    }
    function writeToVehicle(rewrite) {
        if (row1 !== null) selectorGroup.selector1.update(rewrite)
        if (row2 !== null) selectorGroup.selector2.update(rewrite)
        var yaw = selectorGroup.dualShown ? selectorGroup.dualAntenna.srcYaw : GPSSettings.SourceYawUnknow
        var rows = [row1, row2]
        gpsSettings.setupGPS(row1, row2, yaw)
        if (!rewrite) {
            rows.forEach(function (row) { if (row !== null) _accessoriesOn(row) })
        }
    }
    function _setBit(f, n) {
        if (f) {
            f.rawValue = Number(f.rawValue) | (1 << n)
        }
    }
    function _accessoriesOn(row) {
        if (row.hasLed) {
            _setBit(fact("NTF_LED_TYPES"), row.isCAN ? 5 : 6)
        }
        if (row.hasBuzz) {
            if (row.isCAN) {
                _setBit(fact("NTF_BUZZ_TYPES"), 2)
            } else if (fact("NTF_BUZZ_VOLUME")) {
                fact("NTF_BUZZ_VOLUME").rawValue = 100
            }
        }
        if (row.isTarn && fact(safetyParameter)) {
            fact(safetyParameter).rawValue = 1
        }
    }
    function restore() {
        if (!store || store.config === "") {
            return
        }
        var slots
        try {
            slots = JSON.parse(store.config)
        } catch (e) {
            return
        }
        if (!Array.isArray(slots) || slots.length !== 2) {
            return
        }
        selectorGroup.selector1.unpack(slots[0])
        selectorGroup.selector2.unpack(slots[1])
        openGuide(false)
    }
    function _start() {
        _takeConfigured()
        if (!store) {
            return
        }
        if (store.initialized) {
            restore()
        } else {
            store.load()
        }
    }

    Connections {
        target: page.store
        ignoreUnknownSignals: true
        function onInitializedChanged() { if (page.store.initialized) page.restore() }
    }
    Connections {
        target: page.gpsSettings
        ignoreUnknownSignals: true
        function onConfigCompleted() {
            page.editRequested = false
            if (page.view === 1) {
                page.view = 0
            }
            page._takeConfigured()
        }
    }
    Connections {
        target: page.rebooter
        ignoreUnknownSignals: true
        function onRebootStateChanged() {
            // Rebooter.RebootStateError and Rebooter.RebootStateTimeout
            if (page.rebooter.rebootState === 4) {
                page._banner(qsTr("Positioning: reboot failed"))
            } else if (page.rebooter.rebootState === 3) {
                page._banner(qsTr("Positioning: reboot timeout"))
            }
        }
    }
    onGpsSettingsChanged: _start()
    onViewChanged: if (view === 0 && !editMode) _takeConfigured()
    Component.onCompleted: {
        _start()
        var window = page.Window.window
        if (window && typeof window.showIsSimulationPopup === "function") {
            window.showIsSimulationPopup()
        }
    }

    MrvRemoteConfigChecker {
        id: remoteChecker
        activeVehicle: page.vehicle
        checkOnVisible: false
    }

    Flickable {
        anchors.fill: parent
        contentHeight: views.implicitHeight
        contentWidth: width
        clip: true
        ColumnLayout {
            id: views
            width: parent.width
            GPSSelectorGroup {
                id: selectorGroup
                objectName: "gpsSelectorGroup"
                page: page
                visible: page.view === 0
                enabled: page.storeReady
                Layout.fillWidth: true
            }
            GPSConnectionExampleGroup {
                id: guide
                objectName: "gpsConnectionExampleGroup"
                page: page
                visible: page.view === 1
                Layout.fillWidth: true
            }
            GPSIsContainsTarnParames {
                objectName: "gpsTarnParams"
                page: page
                visible: page.view === 2
                Layout.fillWidth: true
            }
        }
    }

    Dialog {
        id: dualCanDialog
        objectName: "dualCanDialog"
        title: qsTr("Dual CAN Configuration")
        width: Math.min(page.width * 0.8, ScreenTools.defaultFontPixelWidth * 70)
        modal: true
        anchors.centerIn: parent
        contentItem: Label {
            text: qsTr("Dual CAN positioning modules detected. <font color='%1'><b>Remove all modules</b></font>, restart the controller, then reconnect the \u200ccorrect models in sequence\u200c following the guide.").arg(zvtPal.specialTag)
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            color: zvtPal.text
        }
        footer: DialogButtonBox {
            Button {
                objectName: "dualCanReboot"
                text: qsTr("Reboot")
                enabled: page.storeReady
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: page.saveDualCan()
    }
    Dialog {
        id: unmodifiableDialog
        objectName: "unmodifiableDialog"
        title: qsTr("Unmodifiable")
        width: Math.min(page.width * 0.8, ScreenTools.defaultFontPixelWidth * 70)
        modal: true
        anchors.centerIn: parent
        contentItem: Label {
            text: qsTr("The Position Module configuration has been completed and cannot be modified. If you need to make changes, please click the \"Edit\" button first.")
            wrapMode: Text.WordWrap
            color: zvtPal.text
        }
        standardButtons: Dialog.Ok
    }
}

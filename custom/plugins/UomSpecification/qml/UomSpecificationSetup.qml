import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0
import Morvane.Plugins.QmlModes 1.0

// The operation-management page: the chosen aircraft's registration and activation with the service, and what
// its flight-data reporting needs. Works on the vehicle the plug-in has chosen and on that vehicle's verify
// manager and reporting settings, which it never creates.
Flickable {
    id: root
    objectName: "uomSpecificationSetup"
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + ScreenTools.defaultFontPixelHeight * 2

    readonly property var plugin: typeof UomSpecification !== "undefined" ? UomSpecification : null
    readonly property var serviceSettings: plugin ? plugin.settings : null
    readonly property var vehicle: plugin ? plugin.activeVehicle : null
    // Looked up again whenever the service settings make or drop a vehicle's objects.
    property int _objectsRevision: 0
    readonly property var verifyManager: {
        _objectsRevision
        return serviceSettings && vehicle ? serviceSettings.getUomVerifyManager(vehicle) : null
    }
    readonly property var uomSettings: {
        _objectsRevision
        return serviceSettings && vehicle ? serviceSettings.getUomSettings(vehicle) : null
    }
    readonly property bool flying: vehicle !== null && vehicle.armed && vehicle.flying
    readonly property bool forceBind: serviceSettings !== null && serviceSettings.forceBind
    readonly property bool integrationTesting: serviceSettings !== null && serviceSettings.integrationTesting
    readonly property var scanner: typeof RemoteIdScanner !== "undefined" ? RemoteIdScanner : null
    readonly property var broadcasts: scanner ? scanner.openDroneIDMgr.openDroneIDList : null
    readonly property int broadcastCount: broadcasts ? broadcasts.count : 0
    /// The UPIC choices: the received broadcasts, then the current UPIC when none of them carries it.
    readonly property var upicRows: _upicRows(broadcastCount, uomSettings, uomSettings ? uomSettings.sn : "")

    function _upicRows(count, settings, currentUpic) {
        var rows = []
        var found = false
        for (var i = 0; broadcasts && i < count; i++) {
            var record = broadcasts.get(i)
            if (!record) {
                continue
            }
            rows.push({ upic: record.basicID.uasID, uasId: record.operatorID.id, isMy: record.isMy })
            found = found || record.basicID.uasID === currentUpic
        }
        if (settings && !found) {
            rows.push({ upic: currentUpic, uasId: settings.uasID, isMy: false })
        }
        return rows
    }

    readonly property alias reasonDialog: reasonDialog
    readonly property alias parameterEditor: parameterEditor
    /// Presses on the page counted towards the maintenance dialog: ten, each within a second of the last.
    property int _uomPresses: 0

    // Counts the presses on the page and lets each through to what lies below. A press nothing takes is offered
    // to the area twice at once: the second offer is not counted.
    MouseArea {
        objectName: "uomPagePressCounter"
        anchors.fill: parent
        z: 1
        acceptedButtons: Qt.LeftButton
        property real _lastPressMs: 0
        property point _lastPressAt
        onPressed: function(mouse) {
            mouse.accepted = false
            var now = Date.now()
            if (now - _lastPressMs < 2 && _lastPressAt.x === mouse.x && _lastPressAt.y === mouse.y) {
                return
            }
            _lastPressMs = now
            _lastPressAt = Qt.point(mouse.x, mouse.y)
            root._uomPresses += 1
            uomPressTimer.restart()
            if (root._uomPresses >= 10) {
                root._uomPresses = 0
                root.showParameterEditor()
            }
        }
    }
    Timer {
        id: uomPressTimer
        interval: 1000
        onTriggered: root._uomPresses = 0
    }

    /// The maintenance dialog of the three service switches.
    function showParameterEditor() {
        parameterEditor.open()
    }

    function _writeUpic(text) {
        var upic = text.trim()
        if (uomSettings) {
            uomSettings.sn = upic
        }
        if (verifyManager) {
            verifyManager.sn = upic
        }
    }
    function _chooseUpicRow(row) {
        _writeUpic(row.upic)
        if (uomSettings) {
            uomSettings.uasID = row.uasId
        }
    }

    property bool _refreshed: false
    function _refreshOnFirstShow() {
        if (!_refreshed && visible && verifyManager) {
            _refreshed = true
            verifyManager.refreshRIDParameters()
        }
    }
    onVisibleChanged: _refreshOnFirstShow()
    onVerifyManagerChanged: _refreshOnFirstShow()
    Component.onCompleted: _refreshOnFirstShow()

    Connections {
        target: root.serviceSettings
        ignoreUnknownSignals: true
        function onUomSettingsCountChanged() { root._objectsRevision++ }
        function onUomVerifyCountChanged() { root._objectsRevision++ }
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

    readonly property real labelWidth: ScreenTools.defaultFontPixelWidth * 22
    readonly property real fieldWidth: ScreenTools.defaultFontPixelWidth * 36

    component RowLabel: Label {
        Layout.preferredWidth: root.labelWidth
        color: zvtPal.text
    }
    component VehicleChoice: ComboBox {
        Layout.preferredWidth: root.fieldWidth
        model: root.plugin ? root.plugin.vehicles : []
        currentIndex: root.plugin ? root.plugin.activeVehicleIndex : -1
        onActivated: function(index) { if (root.plugin) root.plugin.activeVehicleIndex = index }
    }
    // A button whose operation is limited in frequency: while it is, hovering tells so.
    component LimitedButton: Item {
        id: limited
        property alias text: button.text
        property alias buttonEnabled: button.enabled
        property bool operationAllowed: true
        property alias buttonObjectName: button.objectName
        signal clicked()
        implicitWidth: button.implicitWidth
        implicitHeight: button.implicitHeight
        HoverHandler { id: hover }
        Button {
            id: button
            anchors.fill: parent
            onClicked: limited.clicked()
        }
        ToolTip {
            objectName: button.objectName + "ToolTip"
            visible: hover.hovered && !limited.operationAllowed
            delay: 1000
            timeout: 5000
            text: qsTr("Do not operate frequently")
        }
    }
    component UpicField: UOMComboBox {
        objectName: "uomUpicField"
        Layout.preferredWidth: root.fieldWidth
        rows: root.upicRows
        currentUpic: root.uomSettings ? root.uomSettings.sn : ""
        noCurrentRow: root.uomSettings === null
        enabled: !root.forceBind && root.uomSettings !== null && root.uomSettings.snEditable
        showBorderExt: !root.forceBind && !(root.uomSettings !== null && root.uomSettings.isFindedTargetDevice)
        onEditingFinished: function(text) { root._writeUpic(text) }
        onRowChosen: function(row) { root._chooseUpicRow(row) }
    }
    component RegistrationMarkField: ColumnLayout {
        spacing: 0
        TextField {
            objectName: "uomRegistrationMarkField"
            Layout.preferredWidth: root.fieldWidth
            text: root.uomSettings ? root.uomSettings.uasID : ""
            placeholderText: activeFocus ? "" : "UAS12345678"
            placeholderTextColor: "grey"
            enabled: root.uomSettings !== null
            background: Rectangle {
                implicitHeight: ScreenTools.defaultFontPixelHeight * 2
                color: palette.base
                border.width: 1
                border.color: !root.forceBind && !(root.uomSettings !== null && root.uomSettings.isFindedTargetDevice)
                              ? "yellow" : palette.mid
            }
            onEditingFinished: {
                if (root.uomSettings) {
                    root.uomSettings.uasID = text.trim()
                }
                text = Qt.binding(function() { return root.uomSettings ? root.uomSettings.uasID : "" })
            }
        }
        Label {
            objectName: "uomRegistrationMarkWarning"
            visible: root.uomSettings !== null && !root.uomSettings.uasIdAvailable
            text: qsTr("Data length is abnormal. Please check.")
            color: "red"
        }
    }
    component TrimmedField: TextField {
        property var target: null
        property string name
        Layout.preferredWidth: root.fieldWidth
        enabled: target !== null
        text: target ? target[name] : ""
        onEditingFinished: {
            if (target) {
                target[name] = text.trim()
            }
            text = Qt.binding(function() { return target ? target[name] : "" })
        }
    }
    component SecretField: UomSecretField {
        property var target: null
        property string name
        Layout.preferredWidth: root.fieldWidth
        enabled: target !== null
        text: target ? target[name] : ""
        onEditingFinished: {
            if (target) {
                target[name] = text.trim()
            }
            text = Qt.binding(function() { return target ? target[name] : "" })
        }
    }

    ColumnLayout {
        id: column
        x: ScreenTools.defaultFontPixelWidth
        width: root.width - ScreenTools.defaultFontPixelWidth * 2
        spacing: ScreenTools.defaultFontPixelHeight

        GroupBox {
            id: activationGroup
            objectName: "uomActivationGroup"
            Layout.fillWidth: true
            title: qsTr("Vehicle activated")
            enabled: !(root.flying && root.verifyManager !== null && root.verifyManager.enabled)

            readonly property var vm: root.verifyManager
            readonly property bool activated: vm !== null && vm.actived

            GridLayout {
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth
                rowSpacing: ScreenTools.defaultFontPixelHeight / 3

                Label {
                    textFormat: Text.PlainText
                    objectName: "uomModuleError"
                    Layout.columnSpan: 2
                    visible: activationGroup.vm !== null && activationGroup.vm.errorType === UomVerifyManager.RIDNotFoundError
                    text: activationGroup.vm ? activationGroup.vm.submitErrorMsg : ""
                    color: "red"
                }

                RowLabel { text: qsTr("Vehicle") }
                VehicleChoice { objectName: "uomActivationVehicle" }

                RowLabel { text: qsTr("Producer ID") }
                TrimmedField { objectName: "uomProducerId"; target: activationGroup.vm; name: "producerId" }

                RowLabel { text: qsTr("Key ID") }
                SecretField { objectName: "uomKeyId"; target: activationGroup.vm; name: "keyId" }

                RowLabel { text: qsTr("UPIC") }
                ColumnLayout {
                    spacing: 0
                    UpicField { }
                    Label {
                        objectName: "uomVerifyUpicWarning"
                        visible: activationGroup.vm !== null && activationGroup.vm.sn === ""
                        text: qsTr("UPIC/SN is empty.")
                        color: "red"
                    }
                }

                RowLabel { text: qsTr("Registration Marks") }
                RegistrationMarkField { }

                RowLabel { text: qsTr("Registration status") }
                RowLayout {
                    Label {
                        textFormat: Text.PlainText
                        objectName: "uomRegistrationStatus"
                        Layout.preferredWidth: root.labelWidth
                        text: {
                            var texts = [qsTr("Unknown"), qsTr("Unregistered"), qsTr("Registered"), qsTr("Cancelled")]
                            var status = activationGroup.vm ? activationGroup.vm.registerStatus : 0
                            return status >= 0 && status < texts.length ? texts[status] : texts[0]
                        }
                    }
                    LimitedButton {
                        buttonObjectName: "uomRefreshButton"
                        text: qsTr("Refresh")
                        operationAllowed: activationGroup.vm !== null && activationGroup.vm.verifyRegisterApiEnabled
                        buttonEnabled: operationAllowed
                        onClicked: activationGroup.vm.queryRegisterStatus()
                    }
                }

                RowLabel { text: qsTr("Active state") }
                RowLayout {
                    Label {
                        textFormat: Text.PlainText
                        objectName: "uomActiveState"
                        Layout.preferredWidth: root.labelWidth
                        text: {
                            var vm = activationGroup.vm
                            if (!vm || vm.errorType !== UomVerifyManager.NoError
                                    || vm.registerStatus === UomVerifyManager.UnRegisteredStatus) {
                                return qsTr("Unknown")
                            }
                            return vm.actived ? qsTr("Activated") : qsTr("Not activated")
                        }
                    }
                    LimitedButton {
                        id: activationButton
                        buttonObjectName: "uomActivationButton"
                        readonly property var vm: activationGroup.vm
                        text: !activationGroup.activated ? qsTr("Activate")
                              : (root.integrationTesting ? "%1(%2)".arg(qsTr("Cancel activation")).arg(qsTr("Not cancel registration"))
                                                         : qsTr("Cancel activation"))
                        operationAllowed: vm !== null && vm.reportActiveStateApiEnabled
                        buttonEnabled: vm !== null && vm.reportActiveStateApiEnabled
                                       && vm.errorType !== UomVerifyManager.RIDNotFoundError
                                       && vm.errorType !== UomVerifyManager.InvalidError
                                       && vm.registerStatus === UomVerifyManager.RegisteredStatus
                                       && root.uomSettings !== null && root.uomSettings.uasID !== ""
                        onClicked: {
                            if (!activationGroup.activated) {
                                vm.setVehicleActived(true)
                            } else if (root.integrationTesting) {
                                vm.setVehicleActived(false)
                            } else {
                                reasonDialog.registration = false
                                reasonDialog.open()
                            }
                        }
                    }
                    LimitedButton {
                        buttonObjectName: "uomCancelRegistrationButton"
                        readonly property var vm: activationGroup.vm
                        visible: root.integrationTesting
                        text: qsTr("Cancel registration")
                        operationAllowed: vm !== null && vm.cancelRegisterApiEnabled
                        buttonEnabled: vm !== null && vm.cancelRegisterApiEnabled
                                       && vm.registerStatus === UomVerifyManager.RegisteredStatus
                        onClicked: {
                            reasonDialog.registration = true
                            reasonDialog.open()
                        }
                    }
                }

                Label {
                    textFormat: Text.PlainText
                    objectName: "uomVerifyError"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    visible: activationGroup.vm !== null && activationGroup.vm.errorType !== UomVerifyManager.NoError
                             && activationGroup.vm.errorType !== UomVerifyManager.RIDNotFoundError
                    text: activationGroup.vm ? activationGroup.vm.submitErrorMsg : ""
                    color: "red"
                }
            }
        }

        GroupBox {
            id: reportGroup
            objectName: "uomReportGroup"
            Layout.fillWidth: true
            title: qsTr("Flight status report")
            readonly property var us: root.uomSettings
            enabled: !(root.flying && us !== null && us.errorType === UomSettings.NoError && us.enabled)

            GridLayout {
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth
                rowSpacing: ScreenTools.defaultFontPixelHeight / 3

                RowLabel { text: qsTr("Vehicle") }
                VehicleChoice { objectName: "uomReportVehicle" }

                RowLabel { text: qsTr("USCCode") }
                TrimmedField { objectName: "uomUscCode"; target: reportGroup.us; name: "manufacturerID" }

                RowLabel { text: qsTr("APP ID") }
                TrimmedField { objectName: "uomAppId"; target: reportGroup.us; name: "appId" }

                RowLabel { text: qsTr("APP KEY") }
                SecretField { objectName: "uomAppKey"; target: reportGroup.us; name: "appKey" }

                RowLabel { text: qsTr("Model") }
                TrimmedField { objectName: "uomModel"; target: reportGroup.us; name: "uasModel" }

                RowLabel { text: qsTr("Aircraft Class") }
                ComboBox {
                    objectName: "uomAircraftClass"
                    Layout.preferredWidth: root.fieldWidth
                    enabled: reportGroup.us !== null
                    model: reportGroup.us ? reportGroup.us.availableAircraftClasss : []
                    currentIndex: reportGroup.us ? reportGroup.us.aircraftClass : -1
                    onActivated: function(index) { if (reportGroup.us) reportGroup.us.aircraftClass = index }
                }

                RowLabel { text: qsTr("UPIC") }
                ColumnLayout {
                    spacing: 0
                    UpicField { objectName: "uomReportUpicField" }
                    Label {
                        objectName: "uomReportUpicWarning"
                        visible: reportGroup.us !== null && reportGroup.us.sn === ""
                        text: qsTr("UPIC/SN is empty.")
                        color: "red"
                    }
                }

                RowLabel { text: qsTr("Registration Marks") }
                RegistrationMarkField { }

                RowLabel { text: qsTr("Category") }
                ComboBox {
                    objectName: "uomCategory"
                    Layout.preferredWidth: root.fieldWidth
                    enabled: reportGroup.us !== null
                    model: reportGroup.us ? reportGroup.us.availableCategorys : []
                    currentIndex: reportGroup.us ? reportGroup.us.category : -1
                    onActivated: function(index) { if (reportGroup.us) reportGroup.us.category = index }
                }

                RowLabel { text: qsTr("GCS Location Type"); visible: root.integrationTesting }
                ComboBox {
                    objectName: "uomGcsLocationType"
                    visible: root.integrationTesting
                    Layout.preferredWidth: root.fieldWidth
                    enabled: reportGroup.us !== null
                    model: [qsTr("Takeoff"), qsTr("GCS")]
                    currentIndex: reportGroup.us ? reportGroup.us.gcsLocationType : -1
                    onActivated: function(index) { if (reportGroup.us) reportGroup.us.gcsLocationType = index }
                }

                RowLabel {
                    text: qsTr("Network (UOM)")
                    visible: root.serviceSettings !== null && !root.serviceSettings.forceSend
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "uomNetworkStatus"
                    visible: root.serviceSettings !== null && !root.serviceSettings.forceSend
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: reportGroup.us && root.serviceSettings.enabledSend ? reportGroup.us.submitErrorMsg : ""
                    color: reportGroup.us && reportGroup.us.errorType === UomSettings.NoError ? zvtPal.primaryButton : "red"
                }

                RowLabel { text: qsTr("Broadcast") }
                Label {
                    textFormat: Text.PlainText
                    id: broadcastStatus
                    objectName: "uomBroadcastStatus"
                    readonly property var rid: root.vehicle ? root.vehicle.remoteIDManager : null
                    readonly property bool commsGood: rid !== null && rid.commsGood && rid.commsGoodForCN
                    readonly property bool allGood: commsGood && rid.basicIDGood && rid.operatorIDGood && rid.gcsGPSGood
                                                    && rid.armStatusGood
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: allGood || rid === null ? "" : (!commsGood ? qsTr("NOT CONNECTED")
                                                     : (rid.armStatusCVError !== "" ? rid.armStatusCVError : rid.armStatusError))
                    color: allGood ? zvtPal.text : "red"
                }
            }
        }

        UomNotices {
            Layout.fillWidth: true
        }
    }

    UomReasonDialog {
        id: reasonDialog
        verifyManager: root.verifyManager
    }

    UomParameterEditor {
        id: parameterEditor
        serviceSettings: root.serviceSettings
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

import "../Toolbar"
import "../FlightDisplay"
import "../AppSettings"
import "../Controls"
import "../VehicleSetup"
import "../AnalyzeView"

ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    title: windowTitle.text
    width: 1280
    height: 800
    visible: true
    color: zvtPal.window

    /// Set once the closing sequence has confirmed; the quit that follows then passes.
    property bool _forceClose: false

    /// Messages waiting to be shown, oldest first: [{ title, text }]
    property var _messageQueue: []
    /// Every message shown so far, in order (read by tests and the message history).
    property var shownMessages: []

    /// What the views share with each other and with the edition's layers.
    property QtObject globals: QtObject {
        /// The fly view's guided-actions controller, with its confirmation dialog.
        readonly property var guidedControllerFlyView: flyView.guidedActions
        readonly property var planMasterControllerFlyView: flyView.planMasterController
        /// Stored by the plan view once its controller exists.
        property var planMasterControllerPlanView: null
        property bool terrainStatusVisible: false
    }

    /// The view on screen: "fly", "plan", "setup", "analyze" or "settings".
    property string currentView: "fly"
    /// How many of the views after the fly view the station has made so far; it makes them one at a time once
    /// the first frame is drawn, whenever the GUI thread is idle.
    property int viewsMade: 0
    readonly property int viewsToMake: 4
    readonly property var planView: planViewLoader.item
    readonly property var settingsView: settingsViewLoader.item
    readonly property var setupView: setupViewLoader.item
    readonly property var analyzeView: analyzeViewLoader.item
    readonly property var activeVehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null

    function showView(name) {
        currentView = name
    }

    /// The most messages that wait at once; the oldest waiting one goes to make room.
    readonly property int _maxQueuedMessages: 20

    function _showMessageDialog(dialogTitle, dialogText) {
        // A message already on screen or waiting is not queued again.
        if (messageDialog.visible && messageDialog.title === dialogTitle && messageText.text === dialogText) {
            return
        }
        for (var i = 0; i < _messageQueue.length; i++) {
            if (_messageQueue[i].title === dialogTitle && _messageQueue[i].text === dialogText) {
                return
            }
        }
        if (_messageQueue.length >= _maxQueuedMessages) {
            _messageQueue.shift()
        }
        _messageQueue.push({ title: dialogTitle, text: dialogText })
        shownMessages = shownMessages.concat([dialogTitle + ": " + dialogText])
        console.info("Message shown:", dialogTitle, "-", dialogText)
        if (!messageDialog.visible) {
            _showNextMessage()
        }
    }

    function _showNextMessage() {
        if (_messageQueue.length === 0) {
            return
        }
        var message = _messageQueue.shift()
        messageDialog.title = message.title
        messageText.text = message.text
        messageDialog.open()
    }

    function showBannerMessage(message) {
        bannerText.text = message
        banner.visible = true
    }

    /// The reboot prompt of a change that needs a vehicle reboot; an empty title becomes "Setup Complete".
    /// True when the prompt is shown.
    function showRebootMessageDialog(vehicle, dialogTitle, dialogText) {
        // Over the parameter editor's own window while it is shown.
        var over = parameterEditorWindow && parameterEditorWindow.visible ? parameterEditorWindow : mainWindow
        if (!rebootMessageDialog.visible) {
            rebootMessageDialog.parent = over.contentItem
        }
        if (!rebootMessageDialog.showFor(vehicle, dialogTitle, dialogText)) {
            return false
        }
        shownMessages = shownMessages.concat([rebootMessageDialog.title + ": " + dialogText])
        return true
    }

    function showCriticalVehicleMessage(message) {
        criticalText.text = message
        criticalBanner.visible = true
    }

    function showMessageVehicleSetupComponent(comp, vehicle, dialogTitle, dialogText) {
        _showMessageDialog(dialogTitle, dialogText)
    }

    function showVehicleConfigMessageDialog(comp, vehicle, dialogTitle, dialogText, showParamPanel) {
        shownMessages = shownMessages.concat([dialogTitle + ": " + dialogText])
        vehicleConfigDialog.ask(comp, vehicle, dialogTitle, dialogText, showParamPanel)
    }

    /// The parameter editor in a window of its own; null while it is not open.
    property var parameterEditorWindow: null
    function showParameterEditorWindow() {
        if (parameterEditorWindow) {
            parameterEditorWindow.raise()
            parameterEditorWindow.requestActivate()
            return
        }
        var component = Qt.createComponent("qrc:/qml/Zavolta/MainWindow/ParameterEditorWindow.qml")
        if (component.status !== Component.Ready) {
            console.warn("Cannot open the parameter editor window", component.errorString())
            return
        }
        var editor = component.createObject(mainWindow, { hostWindow: mainWindow, transientParent: mainWindow })
        if (!editor) {
            return
        }
        parameterEditorWindow = editor
        editor.closing.connect(function() { mainWindow._releaseParameterEditorWindow(editor) })
        editor.show()
    }
    function closeParameterEditorWindow() {
        if (parameterEditorWindow) {
            parameterEditorWindow.close()
        }
    }
    function _releaseParameterEditorWindow(editor) {
        if (rebootMessageDialog.parent === editor.contentItem) {
            rebootMessageDialog.close()
            rebootMessageDialog.parent = mainWindow.contentItem
        }
        if (parameterEditorWindow === editor) {
            parameterEditorWindow = null
        }
        editor.destroy()
    }
    // The window shows the parameters of one vehicle: it goes with it.
    onActiveVehicleChanged: closeParameterEditorWindow()

    function showSysidConflictDialog() {
        _showMessageDialog(qsTr("MAVLink System ID"),
                           qsTr("The system id of the ground station conflicts with that of a vehicle."))
    }

    function showVehicleConfig() {
        showView("setup")
    }

    /// The edition's remote-ID scanner view, as a popup over the window; one at a time.
    property var remoteIdScannerView: null
    function showRemoteIdScanner() {
        if (remoteIdScannerView) {
            return
        }
        var component = Qt.createComponent("qrc:/Plugins/RemoteIdScanner/qml/Indicator/RemoteIDScannerView.qml")
        if (component.status !== Component.Ready) {
            console.warn("Cannot open the remote-ID scanner view", component.errorString())
            return
        }
        var view = component.createObject(mainWindow.contentItem)
        if (!view) {
            return
        }
        remoteIdScannerView = view
        view.closed.connect(function() {
            remoteIdScannerView = null
            view.destroy()
        })
        view.open()
    }

    /// Opens the vehicle setup view at one of its pages (its summary for none).
    function showVehicleSetupComponent(component) {
        showView("setup")
        if (component) {
            setupView.showComponent(component)
        }
    }

    // ---- Closing sequence: each check that finds something asks; a "close anyway" moves on to the next.

    /// The reasons closing now would lose something, in the order they are asked.
    function _closeChecks() {
        var checks = []
        var vehicles = Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.vehicles : null
        for (var i = 0; vehicles && i < vehicles.count; i++) {
            var vehicle = vehicles.get(i)
            if (vehicle && vehicle.parameterManager && vehicle.parameterManager.pendingWrites) {
                checks.push(qsTr("You have pending parameter updates to a vehicle. If you close you will lose changes. Are you sure you want to close?"))
                break
            }
        }
        var unsavedPlan = planView && planView.planMasterController ? _unsavedPlanText(planView.planMasterController) : ""
        if (unsavedPlan !== "") {
            checks.push(unsavedPlan)
        }
        if (vehicles && vehicles.count > 0) {
            checks.push(qsTr("There are still active connections to vehicles. Are you sure you want to exit?"))
        }
        return checks
    }

    /// What closing would lose of the plan being edited, "" when its edits are all in its file.
    function _unsavedPlanText(controller) {
        var names = { mission: qsTr("the mission"), geofence: qsTr("the geofence"), rally: qsTr("the rally points") }
        var sections = controller.unsavedSections().map(function(section) { return names[section] })
        if (sections.length === 0) {
            return ""
        }
        var what = sections.length === 1 ? sections[0]
                                         : qsTr("%1 and %2").arg(sections.slice(0, -1).join(", ")).arg(sections[sections.length - 1])
        // The plan's name as the plan view shows it.
        var file = controller.currentPlanFile
        return file === "" ? qsTr("Your edits of %1 are not saved to a file. If you close you will lose them. Are you sure you want to close?").arg(what)
                           : qsTr("Your latest edits of %1 are not saved to %2 yet. If you close you will lose them. Are you sure you want to close?")
                             .arg(what).arg(file.replace(/^.*[\\/]/, "").replace(/\.[^.]*$/, ""))
    }

    property var _pendingCloseChecks: []

    function attemptWindowClose() {
        _pendingCloseChecks = _closeChecks()
        _nextCloseCheck()
    }

    /// Closes as a confirmed close does (window state, the vehicles' arming parameters, then the station's own
    /// close-down), without a question: the desktop session ends, and nobody is there to answer.
    function closeWithoutQuestions() {
        console.info("Closing without questions")
        _pendingCloseChecks = []
        closeConfirmDialog.close()
        if (!_forceClose && _restoringZones === null) {
            _finishClose()
        }
    }

    function _nextCloseCheck() {
        if (_pendingCloseChecks.length === 0) {
            _finishClose()
            return
        }
        var checks = _pendingCloseChecks
        closeConfirmText.text = checks.shift()
        _pendingCloseChecks = checks
        closeConfirmDialog.open()
        console.info("Close check shown:", closeConfirmText.text)
    }

    function _finishClose() {
        if (Zavolta.corePlugin && Zavolta.corePlugin.options.enableSaveMainWindowPosition) {
            Zavolta.saveMainWindowState(mainWindow)
        }
        // The edition's no-fly-zone manager gives the vehicles their arming parameters back while the links
        // still carry them; the window closes once the vehicles confirmed them, or the manager gave up waiting.
        var zones = _noFlyZone()
        if (zones) {
            zones.vehicleDisconnect()
            if (zones.restoring) {
                _restoringZones = zones
                restoreWait.start()
                return
            }
        }
        _closeNow()
    }

    function _closeNow() {
        closeParameterEditorWindow()
        restoreWait.stop()
        _restoringZones = null
        _forceClose = true
        Qt.callLater(mainWindow.close)
    }

    /// The edition's "NoFlyZone" singleton, or null when the edition has none.
    function _noFlyZone() {
        try {
            var probe = Qt.createQmlObject("import QtQml; import Morvane.Plugins.QmlModes 1.0; QtObject { "
                                           + "readonly property var zones: typeof NoFlyZone !== 'undefined' ? NoFlyZone : null }",
                                           mainWindow, "noFlyZoneProbe")
            var zones = probe.zones
            probe.destroy()
            return zones
        } catch (error) {
            return null
        }
    }

    property var _restoringZones: null
    Connections {
        target: mainWindow._restoringZones
        ignoreUnknownSignals: true
        function onRestoringChanged() {
            if (!mainWindow._restoringZones.restoring) {
                mainWindow._closeNow()
            }
        }
    }
    // The manager ends every wait itself; this only bounds the close should it not answer.
    Timer {
        id: restoreWait
        interval: 3000
        onTriggered: mainWindow._closeNow()
    }

    // The window opens inside the screen's free area, however large it was made or kept last time.
    Component.onCompleted: {
        if (Zavolta.corePlugin && Zavolta.corePlugin.options.enableSaveMainWindowPosition) {
            Zavolta.restoreMainWindowState(mainWindow)
        }
        Zavolta.fitWindowToScreen(mainWindow)
    }
    // A window manager places the window as it first shows it, perhaps beyond that area (as for a framed
    // window): until the window is first active, before the operator can move it, every placement is fitted.
    property bool _firstPlacementOver: false
    function _fitFirstPlacement() {
        if (!_firstPlacementOver && visible) Zavolta.fitWindowToScreen(mainWindow)
    }
    onXChanged: _fitFirstPlacement()
    onYChanged: _fitFirstPlacement()
    onActiveChanged: if (active && !_firstPlacementOver) { _fitFirstPlacement(); _firstPlacementOver = true }

    onClosing: function(close) {
        if (!_forceClose) {
            close.accepted = false
            if (!closeConfirmDialog.visible) {
                attemptWindowClose()
            }
        }
    }

    WindowTitle {
        id: windowTitle
        vehicle: mainWindow.activeVehicle
    }

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }
    ZvtPalette { id: zvtPalDisabled; colorGroupEnabled: false }

    // The controls take their colours from the station's palette, so both themes reach every button, field,
    // list and pop-up of the window. Fields and list rows draw the window's text on a shade of the window (the
    // same text serves both, since pop-up lists lie on the window colour); checked and highlighted controls draw
    // with the highlight ("dark", "light" and "highlight") and its text ("brightText", "highlightedText").
    // A colour that the disabled group has one of its own for is set for the active and inactive groups only: one
    // set for all groups would replace the disabled one whenever its binding happened to run last (at the start).
    palette.window: zvtPal.window
    palette.active.windowText: zvtPal.text
    palette.inactive.windowText: zvtPal.text
    palette.base: zvtPal.windowShade
    palette.alternateBase: zvtPal.windowShadeDark
    palette.active.text: zvtPal.text
    palette.inactive.text: zvtPal.text
    palette.placeholderText: Qt.rgba(zvtPal.text.r, zvtPal.text.g, zvtPal.text.b, 0.5)
    palette.active.button: zvtPal.button
    palette.inactive.button: zvtPal.button
    palette.active.buttonText: zvtPal.buttonText
    palette.inactive.buttonText: zvtPal.buttonText
    palette.brightText: zvtPal.buttonHighlightText
    palette.active.highlight: zvtPal.buttonHighlight
    palette.inactive.highlight: zvtPal.buttonHighlight
    palette.highlightedText: zvtPal.buttonHighlightText
    palette.light: zvtPal.buttonHighlight
    palette.midlight: zvtPal.windowShade
    palette.active.mid: zvtPal.buttonBorder
    palette.inactive.mid: zvtPal.buttonBorder
    palette.dark: zvtPal.buttonHighlight
    palette.shadow: zvtPal.windowShadeDark
    palette.link: zvtPal.colorBlue
    palette.toolTipBase: zvtPal.windowShade
    palette.toolTipText: zvtPal.text
    // A disabled control is drawn faded on every page: its text at half strength and its face sunk towards the
    // window, so it never reads as a control that takes a click.
    palette.disabled.windowText: _faded(zvtPalDisabled.text, 0.5)
    palette.disabled.text: _faded(zvtPalDisabled.text, 0.5)
    palette.disabled.button: Qt.tint(zvtPalDisabled.button, Qt.rgba(zvtPal.window.r, zvtPal.window.g, zvtPal.window.b, 0.6))
    palette.disabled.buttonText: _faded(zvtPalDisabled.buttonText, 0.45)
    palette.disabled.highlight: _faded(zvtPal.buttonHighlight, 0.4)
    palette.disabled.mid: _faded(zvtPal.buttonBorder, 0.4)

    function _faded(color, alpha) {
        return Qt.rgba(color.r, color.g, color.b, alpha)
    }

    Connections {
        target: planView
        ignoreUnknownSignals: true
        function onExitRequested() { mainWindow.showView("fly") }
    }

    header: MainToolBar {
        id: toolbar
        currentView: mainWindow.currentView
        onViewRequested: function(name) { mainWindow.showView(name) }
        onSettingsPageRequested: function(title) {
            mainWindow.showView("settings")
            settingsView.showPage(title)
        }
    }

    // The banners take their room from the views rather than cover the top or bottom of a page.
    StackLayout {
        objectName: "viewStack"
        anchors {
            left: parent.left
            right: parent.right
            top: banner.visible ? banner.bottom : parent.top
            bottom: criticalBanner.visible ? criticalBanner.top : parent.bottom
        }
        currentIndex: Math.max(0, ["fly", "plan", "settings", "setup", "analyze"].indexOf(mainWindow.currentView))

        FlyView {
            id: flyView
            objectName: "flyView"
        }

        // The other views are not in the first frame: each is made when it is first shown, or after the first
        // frame in the GUI thread's idle time (viewsMade).
        Loader {
            id: planViewLoader
            active: mainWindow.viewsMade > 0 || mainWindow.currentView === "plan"
            sourceComponent: Component { PlanView { objectName: "planViewRoot" } }
        }

        Loader {
            id: settingsViewLoader
            active: mainWindow.viewsMade > 1 || mainWindow.currentView === "settings"
            sourceComponent: Component { SettingsView { objectName: "settingsView" } }
        }

        Loader {
            id: setupViewLoader
            active: mainWindow.viewsMade > 2 || mainWindow.currentView === "setup"
            sourceComponent: Component { SetupView { objectName: "setupView" } }
        }

        Loader {
            id: analyzeViewLoader
            active: mainWindow.viewsMade > 3 || mainWindow.currentView === "analyze"
            sourceComponent: Component { AnalyzeView { objectName: "analyzeView" } }
        }
    }

    // A pre-arm failure of the active vehicle (a "PreArm" or "Preflight Fail" text) stands over the views.
    Connections {
        target: mainWindow.activeVehicle
        function onPrearmErrorChanged(prearmError) {
            if (prearmError !== "") {
                mainWindow.showCriticalVehicleMessage(prearmError)
            }
        }
    }

    Rectangle {
        id: banner
        objectName: "banner"
        visible: false
        z: 10
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: bannerText.implicitHeight + ScreenTools.defaultFontPixelHeight
        color: zvtPal.colorBlue
        Text {
            id: bannerText
            anchors.centerIn: parent
            width: parent.width - ScreenTools.defaultFontPixelWidth * 2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: "white"
            font.pointSize: ScreenTools.defaultFontPointSize
        }
        MouseArea { anchors.fill: parent; onClicked: banner.visible = false }
    }

    Rectangle {
        id: criticalBanner
        objectName: "criticalBanner"
        visible: false
        z: 10
        anchors { bottom: parent.bottom; left: parent.left; right: parent.right }
        height: criticalText.implicitHeight + ScreenTools.defaultFontPixelHeight
        color: zvtPal.colorRed
        Text {
            id: criticalText
            anchors.centerIn: parent
            width: parent.width - ScreenTools.defaultFontPixelWidth * 2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            // A vehicle's text is shown as it came, never as markup.
            textFormat: Text.PlainText
            color: "white"
            font.pointSize: ScreenTools.defaultFontPointSize
        }
        MouseArea { anchors.fill: parent; onClicked: criticalBanner.visible = false }
    }

    Dialog {
        id: messageDialog
        objectName: "messageDialog"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        width: Math.min(mainWindow.width * 0.6, ScreenTools.defaultFontPixelWidth * 64)
        Label {
            id: messageText
            objectName: "messageText"
            width: parent.width
            wrapMode: Text.WordWrap
        }
        onClosed: mainWindow._showNextMessage()
    }

    RebootMessageDialog {
        id: rebootMessageDialog
    }

    VehicleConfigMessageDialog {
        id: vehicleConfigDialog
        onSetupComponentRequested: function(component) { mainWindow.showVehicleSetupComponent(component) }
        onParametersRequested: mainWindow.showParameterEditorWindow()
    }

    Dialog {
        id: closeConfirmDialog
        objectName: "closeConfirmDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Close %1").arg(Qt.application.name)
        width: Math.min(mainWindow.width * 0.6, ScreenTools.defaultFontPixelWidth * 64)
        Label {
            id: closeConfirmText
            objectName: "closeConfirmText"
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            Button { objectName: "closeConfirmYes"; text: qsTr("Close"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { objectName: "closeConfirmNo"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: Qt.callLater(mainWindow._nextCloseCheck)
        onRejected: mainWindow._pendingCloseChecks = []
    }
}

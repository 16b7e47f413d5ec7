import QtQuick
import QtQuick.Controls

// One check of the pre-flight checklist: a manual confirmation (manualText, passed by a click) and a telemetry
// condition (telemetryFailure; with allowTelemetryFailureOverride a click accepts the failure).
Button {
    id: control
    implicitWidth: 360
    leftPadding: 14

    property string name: ""
    property string manualText: ""
    property string telemetryTextFailure: ""
    property bool telemetryFailure: false
    property bool allowTelemetryFailureOverride: false
    /// False leaves the check out of its list.
    property bool included: true
    visible: included

    readonly property int _statePending: 0
    readonly property int _stateFailed: 1
    readonly property int _statePassed: 2
    property int _manualState: manualText === "" ? _statePassed : _statePending
    property int _telemetryState: _statePassed
    property bool _telemetryOverridden: false

    readonly property bool passed: _manualState === _statePassed && _telemetryState === _statePassed
    readonly property bool failed: _manualState === _stateFailed || _telemetryState === _stateFailed

    function _updateTelemetryState() {
        if (!telemetryFailure) {
            _telemetryState = _statePassed
        } else if (_telemetryOverridden) {
            _telemetryState = _statePassed
        } else {
            _telemetryState = allowTelemetryFailureOverride ? _statePending : _stateFailed
        }
    }
    onTelemetryFailureChanged: _updateTelemetryState()
    onAllowTelemetryFailureOverrideChanged: _updateTelemetryState()
    Component.onCompleted: _updateTelemetryState()

    function reset() {
        _telemetryOverridden = false
        _manualState = manualText === "" ? _statePassed : _statePending
        _updateTelemetryState()
    }

    /// A click on the check: accepts an overridable telemetry failure, else confirms the manual check.
    function confirm() {
        if (telemetryFailure && !allowTelemetryFailureOverride) {
            return
        }
        if (telemetryFailure && allowTelemetryFailureOverride && !_telemetryOverridden) {
            _telemetryOverridden = true
            _updateTelemetryState()
            return
        }
        if (_manualState === _statePending) {
            _manualState = _statePassed
        }
    }
    /// What a click does; a derived check may open its own page instead.
    function activate() {
        confirm()
    }
    onClicked: activate()

    text: "<b>" + name + "</b>: " + (_telemetryState !== _statePassed ? telemetryTextFailure
                                                                         : (_manualState !== _statePassed ? manualText : qsTr("pass")))
    contentItem: Text {
        text: control.text
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        color: control.palette.buttonText
    }
    Rectangle {
        objectName: "checkFlag"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 8
        color: control.passed ? "#86cc6a" : (control._telemetryState === control._stateFailed ? "#c31818" : "#f7a81f")
    }
}

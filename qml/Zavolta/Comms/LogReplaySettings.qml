import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Settings of a log replay link: the telemetry log to play.
ColumnLayout {
    id: root
    spacing: 6

    /// The configuration being edited (the edit copy handed out by the link manager).
    property var subEditConfig: null
    /// Folder the file chooser starts in (the telemetry directory) and the telemetry file extension.
    property string telemetryDirectory: ""
    property string telemetryFileExtension: "tlog"

    /// What the host shows for "Browse": a file chooser with this title, these filters and this start folder.
    readonly property string fileDialogTitle: qsTr("Select Telemetery Log")
    readonly property var fileDialogNameFilters: [qsTr("Telemetry Logs (*.%1)").arg(telemetryFileExtension), qsTr("All Files (*)")]
    readonly property string fileDialogFolder: telemetryDirectory

    /// "Browse" was pressed: the host opens its file chooser and hands the choice to selectLogFile().
    signal browseRequested(string title, var nameFilters, string folder)

    /// Takes a chosen file (a local path or a file URL) as the log to replay.
    function selectLogFile(file) {
        let path = file.toString()
        if (path.startsWith("file://")) {
            path = decodeURIComponent(path.substring(7))
        }
        if (subEditConfig && path !== "") {
            subEditConfig.filename = path
        }
    }

    GridLayout {
        columns: 3
        columnSpacing: 10
        Layout.fillWidth: true

        Label { text: qsTr("Log File") }
        TextField {
            objectName: "logFileField"
            Layout.fillWidth: true
            text: root.subEditConfig ? root.subEditConfig.filename : ""
            onTextEdited: if (root.subEditConfig) root.subEditConfig.filename = text
        }
        Button {
            objectName: "browseButton"
            text: qsTr("Browse")
            onClicked: root.browseRequested(root.fileDialogTitle, root.fileDialogNameFilters, root.fileDialogFolder)
        }
    }
}

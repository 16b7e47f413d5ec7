import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The MAVLink settings, and the log a PX4 vehicle streams over MAVLink: recording it, the flight report its
// upload carries, and the recorded files with their upload and deletion.
ScrollView {
    id: root
    objectName: "mavlinkSettingsPage"
    clip: true
    contentWidth: availableWidth

    property var group: null
    property string title: ""

    readonly property var vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    /// The streamed-log manager of the active vehicle, when it is a PX4 one.
    readonly property var logManager: vehicle && vehicle.px4Firmware && !vehicle.isOfflineEditingVehicle
                                      ? vehicle.mavlinkLogManager : null
    readonly property bool busy: logManager !== null && (logManager.uploading || logManager.logRunning)
    /// How many recorded files are checked; the files' own signals keep it current.
    property int selectedCount: 0

    readonly property var windSpeeds: [
        { text: qsTr("Please Select"), value: -1 },
        { text: qsTr("Calm"), value: 0 },
        { text: qsTr("Breeze"), value: 5 },
        { text: qsTr("Gale"), value: 8 },
        { text: qsTr("Storm"), value: 10 }
    ]
    readonly property var ratings: [
        { text: qsTr("Please Select"), value: "notset" },
        { text: qsTr("Crashed (Pilot Error)"), value: "crash_pilot" },
        { text: qsTr("Crashed (Software or Hardware issue)"), value: "crash_sw_hw" },
        { text: qsTr("Unsatisfactory"), value: "unsatisfactory" },
        { text: qsTr("Good"), value: "good" },
        { text: qsTr("Great"), value: "great" }
    ]

    function _indexOf(list, value) {
        for (var i = 0; i < list.length; i++) {
            if (list[i].value === value) {
                return i
            }
        }
        return -1
    }

    function countSelected() {
        var count = 0
        var files = logManager ? logManager.logFiles : null
        for (var i = 0; files && i < files.count; i++) {
            if (files.get(i).selected) {
                count++
            }
        }
        selectedCount = count
    }

    function selectAll(selected) {
        var files = logManager ? logManager.logFiles : null
        for (var i = 0; files && i < files.count; i++) {
            files.get(i).selected = selected
        }
    }

    /// Shows a message; one that comes while another is shown is added below it.
    function tell(text) {
        messageText.text = messageDialog.opened || messageDialog.visible ? messageText.text + "\n" + text : text
        messageDialog.open()
    }

    function upload() {
        if (logManager.emailAddress === "") {
            tell(qsTr("Enter the e-mail address for log uploads first."))
            return
        }
        // Files uploaded before are not sent again.
        var again = []
        var files = logManager.logFiles
        for (var i = 0; i < files.count; i++) {
            if (files.get(i).selected && files.get(i).uploaded) {
                again.push(files.get(i).name)
            }
        }
        if (again.length > 0) {
            tell(qsTr("Uploaded already, not sent again: %1.").arg(again.join(", ")))
        }
        logManager.uploadLog()
    }

    function sizeText(bytes) {
        if (bytes < 1024) {
            return qsTr("%1 B").arg(bytes)
        }
        if (bytes < 1024 * 1024) {
            return qsTr("%1 KB").arg((bytes / 1024).toFixed(1))
        }
        return qsTr("%1 MB").arg((bytes / (1024 * 1024)).toFixed(1))
    }

    /// The status column of a recorded file.
    function fileStatus(file) {
        if (file.writing) {
            return qsTr("Writing")
        }
        if (file.uploading) {
            return qsTr("Uploading %1%").arg(Math.round(file.progress * 100))
        }
        if (file.uploaded) {
            return qsTr("Uploaded")
        }
        return file.uploadError !== "" ? qsTr("Upload failed") : ""
    }

    Connections {
        target: root.logManager
        ignoreUnknownSignals: true
        function onSelectedCountChanged() { root.countSelected() }
        function onLogFilesChanged() { root.countSelected() }
        function onUploadFailed(name, reason) { root.tell(qsTr("%1 was not uploaded: %2.").arg(name).arg(reason)) }
    }
    onLogManagerChanged: countSelected()

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }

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

        SettingsFactList {
            group: root.group
            Layout.fillWidth: true
        }

        Heading { text: qsTr("MAVLink 2 Logging (PX4 only)") }

        Label {
            textFormat: Text.PlainText
            objectName: "mavlinkLogNoVehicle"
            visible: root.logManager === null
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: zvtPal.text
            text: qsTr("Connect a PX4 vehicle to record its log over MAVLink and to upload the recorded logs.")
        }

        ColumnLayout {
            visible: root.logManager !== null
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelHeight / 2

            RowLayout {
                spacing: ScreenTools.defaultFontPixelWidth
                Label { textFormat: Text.PlainText; text: qsTr("Manual Start/Stop:"); color: zvtPal.text }
                PageButton {
                    objectName: "mavlinkLogStart"
                    text: qsTr("Start Logging")
                    enabled: root.logManager !== null && root.logManager.canStartLog && !root.logManager.logRunning
                    onClicked: root.logManager.startLogging()
                }
                PageButton {
                    objectName: "mavlinkLogStop"
                    text: qsTr("Stop Logging")
                    enabled: root.logManager !== null && root.logManager.logRunning
                    onClicked: root.logManager.stopLogging()
                }
            }
            FlagBox {
                objectName: "mavlinkLogAutoStart"
                text: qsTr("Enable automatic logging")
                key: "enableAutoStart"
            }

            Heading { text: qsTr("MAVLink 2 Log Uploads (PX4 only)") }

            GridLayout {
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                Layout.fillWidth: true

                FieldLabel { text: qsTr("Email address for Log Upload:") }
                TextProperty { objectName: "mavlinkLogEmail"; key: "emailAddress" }
                FieldLabel { text: qsTr("Default Description:") }
                TextProperty { objectName: "mavlinkLogDescription"; key: "description" }
                FieldLabel { text: qsTr("Default Upload URL:") }
                TextProperty { objectName: "mavlinkLogUploadURL"; key: "uploadURL" }
                FieldLabel { text: qsTr("Video URL:") }
                TextProperty { objectName: "mavlinkLogVideoURL"; key: "videoURL" }
                FieldLabel { text: qsTr("Wind Speed:") }
                ComboBox {
                    objectName: "mavlinkLogWindSpeed"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
                    model: root.windSpeeds.map(function(entry) { return entry.text })
                    currentIndex: root.logManager ? Math.max(0, root._indexOf(root.windSpeeds, root.logManager.windSpeed)) : 0
                    onActivated: function(index) { root.logManager.windSpeed = root.windSpeeds[index].value }
                }
                FieldLabel { text: qsTr("Flight Rating:") }
                ComboBox {
                    objectName: "mavlinkLogRating"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
                    model: root.ratings.map(function(entry) { return entry.text })
                    currentIndex: root.logManager ? Math.max(0, root._indexOf(root.ratings, root.logManager.rating)) : 0
                    onActivated: function(index) { root.logManager.rating = root.ratings[index].value }
                }
                FieldLabel { text: qsTr("Additional Feedback:"); Layout.alignment: Qt.AlignTop }
                TextArea {
                    objectName: "mavlinkLogFeedback"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
                    Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 4
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: root.logManager ? root.logManager.feedback : ""
                    color: zvtPal.textFieldText
                    onEditingFinished: if (root.logManager) root.logManager.feedback = text
                    background: Rectangle {
                        color: zvtPal.textField
                        border.width: 1
                        border.color: zvtPal.buttonBorder
                    }
                }
            }
            FlagBox {
                objectName: "mavlinkLogPublic"
                text: qsTr("Make this log publicly available")
                key: "publicLog"
            }
            FlagBox {
                objectName: "mavlinkLogAutoUpload"
                text: qsTr("Enable automatic log uploads")
                key: "enableAutoUpload"
            }
            FlagBox {
                objectName: "mavlinkLogDeleteAfterUpload"
                text: qsTr("Delete log file after uploading")
                key: "deleteAfterUpload"
            }

            Heading { text: qsTr("Saved Log Files") }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 10
                color: zvtPal.windowShade
                radius: ScreenTools.defaultFontPixelWidth / 2

                ListView {
                    id: fileList
                    objectName: "mavlinkLogFiles"
                    anchors.fill: parent
                    anchors.margins: ScreenTools.defaultFontPixelWidth / 2
                    clip: true
                    model: root.logManager ? root.logManager.logFiles : null
                    ScrollBar.vertical: ScrollBar {}

                    Label {
                        textFormat: Text.PlainText
                        visible: fileList.count === 0
                        color: zvtPal.text
                        text: qsTr("No log recorded yet.")
                    }
                    delegate: RowLayout {
                        required property var object
                        required property int index
                        objectName: "mavlinkLogFile_" + index
                        width: fileList.width
                        spacing: ScreenTools.defaultFontPixelWidth
                        CheckBox {
                            objectName: "mavlinkLogFileSelect"
                            enabled: !object.writing && !object.uploading
                            checked: object.selected
                            onToggled: object.selected = checked
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "mavlinkLogFileName"
                            Layout.fillWidth: true
                            elide: Text.ElideMiddle
                            color: zvtPal.text
                            text: object.name
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 12
                            horizontalAlignment: Text.AlignRight
                            color: zvtPal.text
                            text: root.sizeText(object.size)
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "mavlinkLogFileStatus"
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
                            color: zvtPal.text
                            text: root.fileStatus(object)
                        }
                    }
                }
            }

            RowLayout {
                spacing: ScreenTools.defaultFontPixelWidth
                PageButton {
                    objectName: "mavlinkLogCheckAll"
                    text: qsTr("Check All")
                    enabled: !root.busy && fileList.count > 0
                    onClicked: root.selectAll(true)
                }
                PageButton {
                    objectName: "mavlinkLogCheckNone"
                    text: qsTr("Check None")
                    enabled: !root.busy && fileList.count > 0
                    onClicked: root.selectAll(false)
                }
                PageButton {
                    objectName: "mavlinkLogDelete"
                    text: qsTr("Delete Selected")
                    enabled: !root.busy && root.selectedCount > 0
                    onClicked: deleteDialog.open()
                }
                PageButton {
                    objectName: "mavlinkLogUpload"
                    text: qsTr("Upload Selected")
                    enabled: !root.busy && root.selectedCount > 0
                    onClicked: root.upload()
                }
                PageButton {
                    objectName: "mavlinkLogCancel"
                    text: qsTr("Cancel")
                    enabled: root.logManager !== null && root.logManager.uploading
                    onClicked: root.logManager.cancelUpload()
                }
            }
        }
    }

    component Heading: Label {
        textFormat: Text.PlainText
        Layout.topMargin: ScreenTools.defaultFontPixelHeight
        font.bold: true
        color: zvtPal.text
    }

    component FieldLabel: Label {
        textFormat: Text.PlainText
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
        wrapMode: Text.WordWrap
        color: zvtPal.text
    }

    component PageButton: Button {
        opacity: enabled ? 1 : 0.4
    }

    // A text property of the log manager, stored when editing ends.
    component TextProperty: TextField {
        property string key
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
        text: root.logManager ? root.logManager[key] : ""
        onEditingFinished: {
            if (root.logManager) {
                root.logManager[key] = text
                text = Qt.binding(function() { return root.logManager ? root.logManager[key] : "" })
            }
        }
    }

    // A flag of the log manager.
    component FlagBox: CheckBox {
        property string key
        checked: root.logManager ? root.logManager[key] : false
        onToggled: if (root.logManager) root.logManager[key] = checked
        contentItem: Label {
            textFormat: Text.PlainText
            leftPadding: parent.indicator.width + parent.spacing
            verticalAlignment: Text.AlignVCenter
            text: parent.text
            color: zvtPal.text
            opacity: parent.enabled ? 1 : 0.4
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "mavlinkLogDeleteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Delete Selected Log Files")
        standardButtons: Dialog.Yes | Dialog.No
        width: Math.min(root.width * 0.8, ScreenTools.defaultFontPixelWidth * 60)
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            color: zvtPal.text
            text: qsTr("Confirm deleting selected log files?")
        }
        onAccepted: root.logManager.deleteLog()
    }

    Dialog {
        id: messageDialog
        objectName: "mavlinkLogMessageDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Log Upload")
        standardButtons: Dialog.Ok
        width: Math.min(root.width * 0.8, ScreenTools.defaultFontPixelWidth * 60)
        Label {
            id: messageText
            objectName: "mavlinkLogMessageText"
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.WordWrap
            color: zvtPal.text
        }
    }
}

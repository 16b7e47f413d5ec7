import QtQuick

// The video settings: every visible setting of the group (an edition may show more).
SettingsGroupPage {
    objectName: "videoSettingsPage"
}

import QtQuick

// The remote-ID settings: every visible setting of the group, a fact editor each.
SettingsGroupPage {
    objectName: "remoteIdSettingsPage"
}

import QtQuick
import QtQuick.Controls

import Morvane.Plugins.QmlModes 1.0

// The parameter editor's "Tools" menu entry of the lock (after a separator): switch the lock on while it is
// off, change the password while it is on.
MenuItem {
    id: item
    objectName: "paramsAuthMenuItem"

    /// The page's ParamsAuthLock.
    property var lock: null
    readonly property var auth: typeof ParamsAuth !== "undefined" ? ParamsAuth : null

    visible: auth !== null
    height: visible ? implicitHeight : 0
    text: auth && auth.authEnabled ? qsTr("Change Password") : qsTr("Enable password verification")
    onTriggered: {
        if (auth.authEnabled) {
            lock.openChangePassword()
        } else {
            lock.openPasswordEnable()
        }
    }
}

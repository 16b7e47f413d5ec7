import QtQuick

import Morvane.Plugins.QmlModes 1.0

// The QuadPlane's "VTOL Tuning" page: the multicopter tuning page with the QuadPlane's parameter names.
MrvAPMTuningComponentCopter {
    vtolPage: true
}

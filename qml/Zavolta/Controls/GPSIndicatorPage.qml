import QtQuick
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

// The GPS panel: the vehicle's receiver when there is one, and the RTK base station while it runs.
ColumnLayout {
    id: root
    objectName: "gpsIndicatorPage"
    spacing: ScreenTools.defaultFontPixelHeight / 2

    /// The vehicle's GPS facts, or null.
    property var gps: null

    GPSStatusSection { gps: root.gps }
    RTKBaseStatusSection { }
}

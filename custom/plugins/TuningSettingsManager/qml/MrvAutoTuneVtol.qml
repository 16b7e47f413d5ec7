import QtQuick

import Morvane.Plugins.QmlModes 1.0

// The AutoTune section of the VTOL tuning page: the notch filters, the AutoTune axes, and transmitter tuning
// with TUNE_CHAN, TUNE_SELECTOR and TUNE_PARAM.
MrvAutoTuneCopter {
    vtolVariant: true
}

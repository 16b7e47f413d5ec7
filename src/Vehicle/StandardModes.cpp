#include "StandardModes.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(StandardModesLog, "StandardModesLog")

namespace {

void requestCallback(void *resultContext, MAV_RESULT result, Vehicle::RequestMessageFailureCode /*failureCode*/,
                     const mavlink_message_t &message)
{
    static_cast<StandardModes *>(resultContext)->_handleResult(result, message);
}

} // namespace

StandardModes::StandardModes(QObject *parent, Vehicle *vehicle)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

StandardModes::~StandardModes() = default;

QString StandardModes::standardModeName(uint8_t standardMode)
{
    switch (standardMode) {
    case MAV_STANDARD_MODE_POSITION_HOLD:
        return tr("Position");
    case MAV_STANDARD_MODE_ORBIT:
        return tr("Orbit");
    case MAV_STANDARD_MODE_CRUISE:
        return tr("Cruise");
    case MAV_STANDARD_MODE_ALTITUDE_HOLD:
        return tr("Altitude");
    case MAV_STANDARD_MODE_SAFE_RECOVERY:
        return tr("Safe Recovery");
    case MAV_STANDARD_MODE_MISSION:
        return tr("Mission");
    case MAV_STANDARD_MODE_LAND:
        return tr("Land");
    case MAV_STANDARD_MODE_TAKEOFF:
        return tr("Takeoff");
    default:
        return QString();
    }
}

void StandardModes::makeNamesUnique(QList<FirmwareFlightMode> &modes)
{
    for (int i = 0; i < modes.size(); ++i) {
        const QString name = modes.at(i).mode_name;
        int count = 0;
        for (int j = i + 1; j < modes.size(); ++j) {
            if (modes.at(j).mode_name == name) {
                modes[j].mode_name = name + QStringLiteral(" (%1)").arg(++count);
            }
        }
    }
}

void StandardModes::requestAvailableModes()
{
    if (_requestActive) {
        _wantReset = true;
        return;
    }
    qCDebug(StandardModesLog) << "Requesting available modes";
    _modeList.clear();
    _receivedIndexes.clear();
    _requestMode(1);
}

void StandardModes::availableModesMonitorReceived(uint8_t seq)
{
    if (int(seq) == _lastSeq) {
        return;
    }
    qCDebug(StandardModesLog) << "Available modes changed, re-requesting";
    _lastSeq = seq;
    requestAvailableModes();
}

void StandardModes::_requestMode(int modeIndex)
{
    _requestActive = true;
    _requestedIndex = modeIndex;
    _vehicle->requestMessage(&requestCallback, this, MAV_COMP_ID_AUTOPILOT1,
                             MAVLINK_MSG_ID_AVAILABLE_MODES, float(modeIndex));
}

void StandardModes::_handleResult(MAV_RESULT result, const mavlink_message_t &message)
{
    _requestActive = false;
    if (_wantReset) {
        _wantReset = false;
        requestAvailableModes();
        return;
    }
    if (result != MAV_RESULT_ACCEPTED) {
        qCDebug(StandardModesLog) << "Failed to retrieve available modes - REQUEST_MESSAGE:MAV_RESULT" << result;
        emit requestCompleted();
        return;
    }

    mavlink_available_modes_t availableModes;
    mavlink_msg_available_modes_decode(&message, &availableModes);

    // A vehicle that answers with an index it gave before does not walk its list: the fetch ends there,
    // as a failed one.
    if (_receivedIndexes.contains(availableModes.mode_index)) {
        qCDebug(StandardModesLog) << "Failed to retrieve available modes - repeated mode index"
                                  << availableModes.mode_index << "for request" << _requestedIndex;
        emit requestCompleted();
        return;
    }
    _receivedIndexes.insert(availableModes.mode_index);

    QString name = standardModeName(availableModes.standard_mode);
    if (name.isEmpty()) {
        name = QString::fromLocal8Bit(availableModes.mode_name, qstrnlen(availableModes.mode_name, sizeof(availableModes.mode_name)));
    }
    const uint8_t standardMode = availableModes.standard_mode;
    const bool cannotBeSet = (availableModes.properties & MAV_MODE_PROPERTY_NOT_USER_SELECTABLE) ||
                             standardMode == MAV_STANDARD_MODE_ORBIT || standardMode == MAV_STANDARD_MODE_SAFE_RECOVERY ||
                             standardMode == MAV_STANDARD_MODE_LAND || standardMode == MAV_STANDARD_MODE_TAKEOFF;
    const bool advanced = availableModes.properties & MAV_MODE_PROPERTY_ADVANCED;
    qCDebug(StandardModesLog) << "Available mode received - name:" << name << "index:" << availableModes.mode_index
                              << "standard_mode:" << standardMode << "advanced:" << advanced
                              << "cannotBeSet:" << cannotBeSet << "custom_mode:" << availableModes.custom_mode;

    FirmwareFlightMode mode;
    mode.mode_name = name;
    mode.standard_mode = standardMode;
    mode.custom_mode = availableModes.custom_mode;
    mode.canBeSet = !cannotBeSet;
    mode.advanced = advanced;
    mode.fixedWing = true;
    mode.multiRotor = true;
    _modeList.append(mode);

    // The next request follows the one asked for, not the index in the reply; the list ends at its count,
    // which one byte bounds.
    if (_requestedIndex < availableModes.number_modes && _modeList.size() < maxModes) {
        _requestMode(_requestedIndex + 1);
        return;
    }

    qCDebug(StandardModesLog) << "Completed, num modes:" << availableModes.number_modes;
    makeNamesUnique(_modeList);
    if (FirmwarePlugin *plugin = _vehicle->firmwarePlugin()) {
        plugin->setAvailableFlightModes(_modeList);
    }
    emit modesUpdated();
    emit requestCompleted();
}

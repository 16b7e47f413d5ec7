/*
 * Handles the Open Drone ID exchange between the station and one vehicle's remote-ID transmitter.
 * An arm status message marks the transmitter as present, starts the send timer and restarts a
 * watchdog; when the messages stop, the watchdog stops the sending. While the timer runs,
 * _sendMessages sends the System message and, depending on region, settings and emergency state,
 * the Self-ID and Operator ID messages. The position checks set _gcsGPSGood, which decides whether
 * the System message carries real coordinates. Without remote-ID settings the constructor connects
 * nothing and the public entry points that need them return early.
 */
#include "RemoteIDManager.h"

#include "Fact.h"
#include "MAVLinkProtocol.h"
#include "RemoteIDManagerConstants.h"
#include "RemoteIDSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

ZVT_LOGGING_CATEGORY(RemoteIDManagerLog, "RemoteIDManagerLog")

namespace {

// Both bounds are inclusive. The range test in _handleArmStatus relies on the transmitter
// component ids being consecutive.
constexpr int kRemoteIDFirstComponent = MAV_COMP_ID_ODID_TXRX_1;
constexpr int kRemoteIDLastComponent = MAV_COMP_ID_ODID_TXRX_3;
constexpr uint8_t kClassificationCN = 2;
// Open Drone ID messages use this value for an unknown altitude. Zero would be taken for a real
// height.
constexpr float kNoAltitude = -1000.0f;
// The position of a character is its value in the checksum: '7' counts 7, 'a' counts 10 and 'z'
// counts 35.
const QLatin1String kOperatorIDAlphabet("0123456789abcdefghijklmnopqrstuvwxyz");

// The failure tags a transmitter may put into its arm status text, with the names the pages show.
const QStringList kBadDataTags = {"LOC", "ID_1", "SELF_ID", "OP_ID", "SYS", "ID_2", "UPIC", "RNR", "ACT", "GCS_ARMABLE"};
// The two lists differ on purpose of use: ID_1 and ID_2 are accepted only inside a "bad ... data"
// text, ID and OP_LOC only outside it. A new tag also needs a name in failureName.
const QStringList kFailureTags = {"LOC", "ID", "SELF_ID", "OP_ID", "SYS", "OP_LOC", "UPIC", "RNR", "ACT", "GCS_ARMABLE"};

QString failureName(const QString &tag)
{
    // The table is built once and holds untranslated text. The translation happens at the return
    // below, so it follows the language in use at the time of the call.
    static const QHash<QString, const char *> names = {
        {"LOC", QT_TRANSLATE_NOOP("RemoteIDManager", "Aircraft position error")},
        {"ID", QT_TRANSLATE_NOOP("RemoteIDManager", "Aircraft ID error")},
        {"SELF_ID", QT_TRANSLATE_NOOP("RemoteIDManager", "Self error")},
        {"OP_ID", QT_TRANSLATE_NOOP("RemoteIDManager", "Operator ID error")},
        {"SYS", QT_TRANSLATE_NOOP("RemoteIDManager", "System error")},
        {"OP_LOC", QT_TRANSLATE_NOOP("RemoteIDManager", "Operator position error")},
        {"ID_1", QT_TRANSLATE_NOOP("RemoteIDManager", "Aircraft ID 1 error")},
        {"ID_2", QT_TRANSLATE_NOOP("RemoteIDManager", "Aircraft ID 2 error")},
        {"UPIC", QT_TRANSLATE_NOOP("RemoteIDManager", "UPIC/SN error")},
        {"RNR", QT_TRANSLATE_NOOP("RemoteIDManager", "Registration Marks error")},
        {"ACT", QT_TRANSLATE_NOOP("RemoteIDManager", "Activation error")},
        {"GCS_ARMABLE", QT_TRANSLATE_NOOP("RemoteIDManager", "GCS Armable error")},
    };
    const char *name = names.value(tag, nullptr);
    return name ? RemoteIDManager::tr(name) : RemoteIDManager::tr("N/A");
}

// Text into a fixed-size MAVLink character field: local 8-bit encoding, cut to the field, zero-filled.
template <size_t N>
void fillTextField(char (&field)[N], const QString &text)
{
    // The cut counts bytes after the encoding, not characters. A text that fills the field leaves
    // no terminating zero, which MAVLink character fields allow.
    const QByteArray bytes = text.toLocal8Bit().left(qsizetype(N));
    // The callers pass uninitialized arrays; without this the rest of a short text would be sent
    // as whatever was on the stack.
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// Degrees as the messages' 1e-7 degree integers, cut toward zero.
int32_t toDegE7(double degrees)
{
    // Converting NaN or infinity to an integer is undefined, so they become 0. As an example, 47.5
    // degrees gives 475000000, and the largest longitude, 180 degrees, gives 1800000000, which
    // still fits into 32 bits.
    return std::isfinite(degrees) ? static_cast<int32_t>(std::trunc(degrees * 1e7)) : 0;
}

const uint8_t *zeroIdOrMac()
{
    return reinterpret_cast<const uint8_t *>(RemoteIDManagerConstants::zeroIdOrMac.constData());
}

} // namespace

RemoteIDManager::RemoteIDManager(Vehicle *vehicle)
    : QObject(vehicle)
    , _vehicle(vehicle)
    , _settings(SettingsManager::instance()->remoteIDSettings())
    , _targetSystem(vehicle->id())
    , _targetComponent(vehicle->defaultComponentId())
{
    // A watchdog: each accepted arm status starts it afresh, so it fires only after a full
    // interval without one.
    _odidTimeoutTimer.setSingleShot(true);
    _odidTimeoutTimer.setInterval(ZvtTimerScale::ms(odidTimeoutMsecs));
    (void)connect(&_odidTimeoutTimer, &QTimer::timeout, this, &RemoteIDManager::_odidTimeout);
    // A named child, so that its schedule can be read.
    _sendTimer.setParent(this);
    _sendTimer.setObjectName(QStringLiteral("sendTimer"));
    _sendTimer.setSingleShot(false);
    // The timer is only set up here. It starts with the first accepted arm status, so nothing is
    // sent to a vehicle that has shown no transmitter.
    _sendTimer.setInterval(ZvtTimerScale::ms(sendIntervalMsecs));
    (void)connect(&_sendTimer, &QTimer::timeout, this, &RemoteIDManager::_sendMessages);

    // Most slots below read the settings without a check. Leaving before they are connected,
    // together with the check in mavlinkMessageReceived, keeps them from running with a null
    // pointer.
    if (!_settings) {
        qCWarning(RemoteIDManagerLog) << "No remote-ID settings: remote ID stays off for vehicle" << vehicle->id();
        return;
    }

    // The source is known only as a QObject, so the connections are made by name. A renamed signal
    // or slot is not caught when compiling; the connection just fails at run time with a warning.
    if (QObject *source = ZvtVehicleHooks::instance()->gcsPositionSource()) {
        (void)connect(source, SIGNAL(positionInfoUpdated(QGeoPositionInfo)), this,
                      SLOT(_updateLastGCSPositionInfo(QGeoPositionInfo)));
        (void)connect(source, SIGNAL(gcsPositionChanged(QGeoCoordinate)), this, SLOT(_checkLocationType()));
    }
    (void)connect(_settings->region(), &Fact::rawValueChanged, this, &RemoteIDManager::_checkLocationType);
    (void)connect(_settings->region(), &Fact::rawValueChanged, this, &RemoteIDManager::_checkOperatorID);
    (void)connect(vehicle, &Vehicle::homePositionChanged, this, &RemoteIDManager::_checkLocationType);
    (void)connect(vehicle, &Vehicle::armedPositionChanged, this, &RemoteIDManager::_checkLocationType);
    (void)connect(vehicle, &Vehicle::armedChanged, this, &RemoteIDManager::_checkLocationType);

    // The monitor may not exist yet. _handleArmStatus tries again with later messages until a
    // connection is made.
    _connectCanMonitor();

    // The option is switched on for each new vehicle, even if it was stored as off. Switching it
    // off afterwards works until the next vehicle is created.
    if (!_settings->sendOperatorID()->rawValue().toBool()) {
        _settings->sendOperatorID()->setRawValue(true);
    }
    _checkOperatorID();
    if (_settings->operatorIDValid()->rawValue().toBool()) {
        _operatorIDGood = true;
        emit operatorIDGoodChanged();
    }
}

// ---- Arm status

void RemoteIDManager::mavlinkMessageReceived(const mavlink_message_t &message)
{
    if (message.msgid == MAVLINK_MSG_ID_OPEN_DRONE_ID_ARM_STATUS && _settings) {
        _handleArmStatus(message);
    }
}

void RemoteIDManager::_handleArmStatus(const mavlink_message_t &message)
{
    const bool fromTransmitter =
        message.compid == MAV_COMP_ID_AUTOPILOT1 ||
        (message.compid >= kRemoteIDFirstComponent && message.compid <= kRemoteIDLastComponent);
    // The message must come from this vehicle's system, and there from the autopilot or one of the
    // transmitter components. Other senders must not keep the watchdog running.
    if (message.sysid != _vehicle->id() || !fromTransmitter) {
        return;
    }

    // This flag stays set when the messages stop, while _commsGood follows the connection.
    if (!_available) {
        _available = true;
        emit availableChanged();
        qCDebug(RemoteIDManagerLog) << "Receiving ODID_ARM_STATUS for first time. Mavlink Open Drone ID support is available.";
    }
    if (!_commsGood) {
        _commsGood = true;
        // Started only on the change to good. A start with each arm status would restart the
        // interval, and messages arriving faster than the interval would keep the timer from
        // firing.
        _sendTimer.start();
        emit commsGoodChanged();
        qCDebug(RemoteIDManagerLog) << "Receiving ODID_ARM_STATUS from RID device";
    }
    if (!_canMonitorConnected) {
        _connectCanMonitor();
    }
    // Done before the content is looked at, so a message reporting a failure also proves that the
    // transmitter is alive.
    _odidTimeoutTimer.start();

    mavlink_open_drone_id_arm_status_t armStatus;
    mavlink_msg_open_drone_id_arm_status_decode(&message, &armStatus);

    if (armStatus.status == MAV_ODID_ARM_STATUS_GOOD_TO_ARM) {
        // Repeated good reports change nothing and emit nothing.
        if (_armStatusGood) {
            return;
        }
        // A transmitter that is ready to arm must have its basic ID, so an earlier complaint about
        // it is settled.
        if (!_basicIDGood) {
            _basicIDGood = true;
            emit basicIDGoodChanged();
        }
        _armStatusGood = true;
        emit armStatusGoodChanged();
        qCDebug(RemoteIDManagerLog) << "Arm status GOOD TO ARM.";
        return;
    }
    // Status values other than the two known ones leave the last reported state as it is.
    if (armStatus.status != MAV_ODID_ARM_STATUS_PRE_ARM_FAIL_GENERIC) {
        return;
    }

    _armStatusGood = false;
    // A text that fills the whole field has no terminating zero, so the length is bounded by the
    // field size.
    _armStatusError = QString::fromLocal8Bit(armStatus.error, qsizetype(qstrnlen(armStatus.error, sizeof(armStatus.error))));
    // The first test needs the exact text, the second finds UPIC anywhere and in either case.
    const bool basicIDMissing = _armStatusError == QLatin1String("missing basic_id message") ||
                                _armStatusError.contains(QLatin1String("UPIC"), Qt::CaseInsensitive);
    if (basicIDMissing) {
        const bool wasGood = _basicIDGood;
        _basicIDGood = false;
        if (wasGood) {
            emit basicIDGoodChanged();
        }
        qCDebug(RemoteIDManagerLog) << "Arm status error, basic_id is not set in RID device nor in GCS!";
    } else if (!_basicIDGood) {
        _basicIDGood = true;
        emit basicIDGoodChanged();
    }
    _setArmStatusCVError(_armStatusError);
    emit armStatusGoodChanged();
    emit armStatusErrorChanged();
    qCDebug(RemoteIDManagerLog) << "Arm status error:" << _armStatusError;
}

void RemoteIDManager::_setArmStatusCVError(const QString &errorText)
{
    // Translates the transmitter's tags into readable names. The text "bad LOC SYS data" yields
    // the tags LOC and SYS and is shown as "Aircraft position error System error".
    QString rest = errorText;
    QStringList tags;

    // The match is greedy: it runs from the first "bad" to the last "data" of the text, and the
    // words between them are the candidates.
    static const QRegularExpression badData(QStringLiteral("bad(.*)data"));
    const QRegularExpressionMatch match = badData.match(rest);
    if (match.hasMatch()) {
        for (const QString &piece : match.captured(1).split(QLatin1Char(' '))) {
            const QString tag = piece.trimmed();
            // Unknown words inside this part are skipped, unlike unknown words outside it, which
            // end the translation.
            if (kBadDataTags.contains(tag)) {
                tags.append(tag);
            }
        }
        // The matched part is cut out, so that "bad" and "data" are not taken for unknown tags in
        // the loop below.
        rest.remove(match.capturedStart(0), match.capturedLength(0));
    }

    for (const QString &piece : rest.split(QLatin1Char(' '))) {
        const QString tag = piece.trimmed();
        if (tag.isEmpty()) {
            continue;
        }
        // One unknown word is enough, as in "missing basic_id message". The tags collected so far
        // are dropped too, and the empty result marks that there is no translation.
        if (!kFailureTags.contains(tag)) {
            // A text that is not made of known tags is shown as it came.
            if (!_armStatusCVError.isEmpty()) {
                _armStatusCVError.clear();
                emit armStatusCVErrorChanged();
            }
            return;
        }
        tags.append(tag);
    }

    // std::unique drops only neighbouring duplicates, so the tags must be sorted first. Sorting
    // also gives the same text for the same tags in a different order, which avoids needless
    // change signals.
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    QStringList names;
    for (const QString &tag : std::as_const(tags)) {
        names.append(failureName(tag));
    }
    const QString joined = names.join(QLatin1Char(' '));
    if (joined != _armStatusCVError) {
        _armStatusCVError = joined;
        emit armStatusCVErrorChanged();
    }
}

void RemoteIDManager::_odidTimeout()
{
    // Clearing the flag is what lets the next arm status start the send timer again.
    _commsGood = false;
    _sendTimer.stop();
    emit commsGoodChanged();
    qCDebug(RemoteIDManagerLog) << "We stopped receiving heartbeat from RID device.";
}

// ---- CAN remote-ID module

void RemoteIDManager::_connectCanMonitor()
{
    QObject *monitor = ZvtVehicleHooks::instance()->canRemoteIDMonitor(_vehicle);
    if (!monitor) {
        return;
    }
    _canMonitor = monitor;
    // Stops _handleArmStatus from connecting again with each message, which would run the slot
    // several times per signal.
    _canMonitorConnected = true;
    (void)connect(monitor, SIGNAL(isFindedTargetDeviceChanged()), this, SLOT(_onIsFindedTargetDeviceChanged()));
    // The signal reports only later changes, so the current state is read once here.
    _onIsFindedTargetDeviceChanged();
}

void RemoteIDManager::_onIsFindedTargetDeviceChanged()
{
    QObject *monitor = ZvtVehicleHooks::instance()->canRemoteIDMonitor(_vehicle);
    // Without a monitor the last known state is kept.
    if (!monitor) {
        return;
    }
    // The property is read by name; if the monitor lacks it, the result is an invalid value that
    // converts to false.
    const bool found = monitor->property("isFindedTargetDevice").toBool();
    if (found != _commsGoodForCN) {
        _commsGoodForCN = found;
        emit commsGoodForCNChanged();
    }
}

// ---- Send schedule

void RemoteIDManager::_sendMessages()
{
    // Read on each tick, so a change of region shapes the next set of messages. In the CN region
    // only the System message goes out.
    const int region = _region();
    _sendSystemMessage();
    // setEmergency sets _selfIDForced both when declaring and when clearing. The Self-ID message
    // therefore continues after an emergency ends and carries the normal description again, even
    // with the option off.
    if (region != CN && (_settings->sendSelfID()->rawValue().toBool() || _emergencyDeclared || _selfIDForced)) {
        _sendSelfIDMessage();
    }
    // The EU region sends the operator ID whatever the option says, but in no region does an ID go
    // out that has not been accepted.
    if (region != CN && _operatorIDGood && (_settings->sendOperatorID()->rawValue().toBool() || region == EU)) {
        _sendOperatorIDMessage();
    }
}

void RemoteIDManager::_sendOnPrimaryLink(const std::function<void(uint8_t, mavlink_message_t *)> &pack)
{
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    // Without a primary link this message is dropped, not queued; the next tick builds a new one.
    if (!link) {
        return;
    }
    mavlink_message_t message;
    // The callback runs before this method returns, so the callers may capture their local
    // variables by reference. It receives the channel because the format and sequence number
    // belong to the link.
    pack(link->mavlinkChannel(), &message);
    (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}

void RemoteIDManager::_sendSystemMessage()
{
    // Picks the operator position by location type, updates _gcsGPSGood and then fills the message
    // from both. A bad position does not stop the message in general; it goes out with the values
    // for an unknown position.
    const int region = _region();
    const int locationType = _settings->locationType()->rawValue().toInt();
    QGeoCoordinate location;

    switch (locationType) {
    case Fixed: {
        const float latitude = _settings->latitudeFixed()->rawValue().toFloat();
        const float longitude = _settings->longitudeFixed()->rawValue().toFloat();
        const float altitude = _settings->altitudeFixed()->rawValue().toFloat();
        // Comparisons with NaN are false, so a coordinate that is not a number is rejected here
        // together with one out of range.
        if (latitude >= -90.0f && latitude <= 90.0f && longitude >= -180.0f && longitude <= 180.0f) {
            location = QGeoCoordinate(latitude, longitude, altitude);
            _setGcsGPSGood(true);
        } else {
            location = QGeoCoordinate(0, 0, 0);
            if (_gcsGPSGood) {
                qCDebug(RemoteIDManagerLog) << "The provided coordinates for FIXED position are invalid.";
            }
            _setGcsGPSGood(false);
        }
        break;
    }
    case LiveGNSS: {
        location = _gcsPosition();
        // Both the fix and the coordinate must be valid. The position is then marked as bad, but
        // the message is still sent further down.
        if (!_gcsPositionInfo().isValid() || !location.isValid()) {
            _gcsGPSGood = false;
            emit gcsGPSGoodChanged();
            qCDebug(RemoteIDManagerLog) << "GCS GPS data is not valid.";
        } else if (region == FAA && (std::isnan(location.altitude()) || location.altitude() < 0)) {
            if (_gcsGPSGood) {
                qCDebug(RemoteIDManagerLog) << "GCS GPS data error (no altitude): Altitude data is mandatory for GCS "
                                               "GPS data in FAA regions.";
            }
            _setGcsGPSGood(false);
            return;
        } else {
            // Before the first update the age counts as 0.
            const qint64 age = _lastGCSPositionTime.msecsTo(QDateTime::currentDateTimeUtc());
            // The age is checked at each send, so a receiver that falls silent makes the position
            // bad without a further update. An age of exactly the limit still counts as good.
            if (age <= gcsPositionMaxAgeMsecs) {
                _setGcsGPSGood(true);
            } else {
                if (_gcsGPSGood) {
                    qCDebug(RemoteIDManagerLog) << "GCS GPS data is older than 5 seconds";
                }
                _setGcsGPSGood(false);
            }
        }
        break;
    }
    default:
        // Covers the takeoff type and also values the cases above do not know.
        location = _takeoffPosition();
        // A coordinate without altitude is valid but has NaN as its altitude; it is sent as 0.
        if (location.isValid() && std::isnan(location.altitude())) {
            location.setAltitude(0);
        }
        _setGcsGPSGood(location.isValid());
        break;
    }

    // Regions other than CN and EU leave the three values at 0.
    uint8_t classificationType = 0;
    uint8_t category = 0;
    uint8_t categoryClass = 0;
    if (region == CN) {
        // The CN region uses a fixed classification type; the setting of that name is read only
        // for the EU.
        classificationType = kClassificationCN;
        category = static_cast<uint8_t>(_settings->categoryCN()->rawValue().toUInt());
        categoryClass = static_cast<uint8_t>(_settings->classCN()->rawValue().toUInt());
    } else if (region == EU) {
        classificationType = static_cast<uint8_t>(_settings->classificationType()->rawValue().toUInt());
        category = static_cast<uint8_t>(_settings->categoryEU()->rawValue().toUInt());
        categoryClass = static_cast<uint8_t>(_settings->classEU()->rawValue().toUInt());
    }

    // This must follow the switch, which brings _gcsGPSGood up to date. Latitude and longitude 0
    // together with the no-altitude value is how Open Drone ID states an unknown operator
    // position.
    const int32_t latitude = _gcsGPSGood ? toDegE7(location.latitude()) : 0;
    const int32_t longitude = _gcsGPSGood ? toDegE7(location.longitude()) : 0;
    const float altitude = _gcsGPSGood ? static_cast<float>(location.altitude()) : kNoAltitude;
    // Open Drone ID counts seconds from its own epoch, so the offset is subtracted from Unix time.
    // The smaller number also fits into the 32-bit field.
    const uint32_t timestamp = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch() - odidEpochSecs);

    _sendOnPrimaryLink([&](uint8_t channel, mavlink_message_t *message) {
        // The fixed 1 and 0 describe an area holding one aircraft with no radius, and the two
        // altitude values leave its ceiling and floor unknown.
        mavlink_msg_open_drone_id_system_pack_chan(
            static_cast<uint8_t>(MAVLinkProtocol::getSystemId()), static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
            channel, message, static_cast<uint8_t>(_targetSystem), static_cast<uint8_t>(_targetComponent), zeroIdOrMac(),
            static_cast<uint8_t>(locationType), classificationType, latitude, longitude, 1, 0, kNoAltitude, kNoAltitude,
            category, categoryClass, altitude, timestamp);
    });
}

void RemoteIDManager::_sendSelfIDMessage()
{
    const int selfIDType = _settings->selfIDType()->rawValue().toInt();
    // A declared emergency overrides the chosen type, and the text below follows the same order,
    // so type and text match.
    const uint8_t descriptionType =
        _emergencyDeclared ? uint8_t(MAV_ODID_DESC_TYPE_EMERGENCY) : static_cast<uint8_t>(selfIDType);
    QString text;
    if (_emergencyDeclared) {
        text = _settings->selfIDEmergency()->rawValue().toString();
    } else if (selfIDType == MAV_ODID_DESC_TYPE_TEXT) {
        text = _settings->selfIDFree()->rawValue().toString();
    } else if (selfIDType == MAV_ODID_DESC_TYPE_EXTENDED_STATUS) {
        text = _settings->selfIDExtended()->rawValue().toString();
    } else {
        // Reached for the emergency type, and also for type values the branches above do not know.
        text = _settings->selfIDEmergency()->rawValue().toString();
    }
    char description[MAVLINK_MSG_OPEN_DRONE_ID_SELF_ID_FIELD_DESCRIPTION_LEN];
    fillTextField(description, text);

    _sendOnPrimaryLink([&](uint8_t channel, mavlink_message_t *message) {
        mavlink_msg_open_drone_id_self_id_pack_chan(
            static_cast<uint8_t>(MAVLinkProtocol::getSystemId()), static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
            channel, message, static_cast<uint8_t>(_targetSystem), static_cast<uint8_t>(_targetComponent), zeroIdOrMac(),
            descriptionType, description);
    });
}

void RemoteIDManager::_sendOperatorIDMessage()
{
    // This is a copy; the cuts below do not touch the stored setting.
    QString operatorID = _settings->operatorID()->rawValue().toString();
    // The EU ID is kept whole; only its public part is broadcast, never the private characters.
    if (_region() == EU) {
        // The cut has to come before the prefix is removed. Its length counts from the start of
        // the whole ID, and removing three characters first would let three later ones through.
        operatorID = operatorID.left(euPublicOperatorIDLength);
    }
    if (operatorID.startsWith(QLatin1String("uas"), Qt::CaseInsensitive)) {
        operatorID.remove(0, 3);
    }
    char id[MAVLINK_MSG_OPEN_DRONE_ID_OPERATOR_ID_FIELD_OPERATOR_ID_LEN];
    fillTextField(id, operatorID);
    const uint8_t idType = static_cast<uint8_t>(_settings->operatorIDType()->rawValue().toUInt());

    _sendOnPrimaryLink([&](uint8_t channel, mavlink_message_t *message) {
        mavlink_msg_open_drone_id_operator_id_pack_chan(
            static_cast<uint8_t>(MAVLinkProtocol::getSystemId()), static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
            channel, message, static_cast<uint8_t>(_targetSystem), static_cast<uint8_t>(_targetComponent), zeroIdOrMac(),
            idType, id);
    });
}

void RemoteIDManager::_setGcsGPSGood(bool good)
{
    if (good != _gcsGPSGood) {
        _gcsGPSGood = good;
        emit gcsGPSGoodChanged();
    }
}

// ---- Operator ID

bool RemoteIDManager::_validateOperatorID(const QString &operatorID) const
{
    const bool withDash = operatorID.contains(QLatin1Char('-'));
    // The accepted forms are 20 characters with a dash or 19 without. The length also guarantees
    // that the fixed positions read below exist.
    if (!((operatorID.size() == 20 && withDash) || (operatorID.size() == 19 && !withDash))) {
        qCDebug(RemoteIDManagerLog) << "OperatorID not long enough";
        return false;
    }
    const QString countryCode = operatorID.left(3);
    if (countryCode != countryCode.toUpper()) {
        qCDebug(RemoteIDManagerLog) << "OperatorID country code not uppercase";
        return false;
    }

    // The layout is three characters of country code at 0 to 2, twelve public ones at 3 to 14, the
    // check character at 15 and three private ones. With a dash the private part starts at 17,
    // without it at 16.
    const QString publicPart = operatorID.mid(3, 12);
    const QChar checkCharacter = operatorID.at(15);
    const QString privatePart = withDash ? operatorID.mid(17, 3) : operatorID.mid(16, 3);
    const QString digits = publicPart + privatePart;

    // Luhn mod 36 over the twelve and the private characters, weights 2, 1, 2, ... from the last one.
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        // Upper-case letters and characters outside the alphabet count as -1.
        const int value = int(kOperatorIDAlphabet.indexOf(digits.at(i), 0, Qt::CaseSensitive));
        const int product = weight * value;
        // A product of two base-36 digits is replaced by the sum of its digits. For 'k', value 20
        // with weight 2, the product 40 is 1 and 4 in base 36, and 40 - 35 gives the same 5.
        sum += product >= 36 ? product - 35 : product;
        weight = weight == 2 ? 1 : 2;
    }
    // The remainder of a negative sum is negative too; the position stays within the alphabet.
    const int position = (36 - sum % 36) % 36;
    // With a sum of 40 the remainder is 4 and the position 32, so the check character must be 'w'.
    // The outer remainder turns 36 into 0 for sums divisible by 36. The comparison is
    // case-sensitive.
    const bool valid = checkCharacter == kOperatorIDAlphabet.at(position);
    qCDebug(RemoteIDManagerLog) << "Operator ID checksum " << (valid ? "valid" : "invalid");
    return valid;
}

void RemoteIDManager::checkOperatorID(const QString &operatorID)
{
    if (!_settings) {
        return;
    }
    // The result goes into a setting instead of being returned; _checkOperatorID and setOperatorID
    // read it from there. In the CN region each ID passes, an empty one included.
    _settings->operatorIDValid()->setRawValue(_region() == CN || _validateOperatorID(operatorID));
}

void RemoteIDManager::_checkOperatorID()
{
    checkOperatorID(_settings->operatorID()->rawValue().toString());
    _setOperatorIDGood(_settings->operatorIDValid()->rawValue().toBool());
}

void RemoteIDManager::setOperatorID()
{
    if (!_settings) {
        return;
    }
    // The whole EU ID stays stored, private characters included: it keeps passing the check.
    switch (_region()) {
    case EU:
        // The stored result is used without a new check, so checkOperatorID must have run for the
        // current text first.
        _operatorIDGood = _settings->operatorIDValid()->rawValue().toBool();
        break;
    case CN:
        _operatorIDGood = true;
        break;
    default:
        // Outside the EU and CN regions a non-empty ID is enough, whereas _checkOperatorID applies
        // the full check there as well.
        _operatorIDGood = !_settings->operatorID()->rawValue().toString().isEmpty();
        break;
    }
    emit operatorIDGoodChanged();
}

void RemoteIDManager::_setOperatorIDGood(bool good)
{
    if (good != _operatorIDGood) {
        _operatorIDGood = good;
        emit operatorIDGoodChanged();
    }
}

// ---- Emergency

void RemoteIDManager::setEmergency(bool declare)
{
    _emergencyDeclared = declare;
    emit emergencyDeclaredChanged();
    _selfIDForced = true;
    qCDebug(RemoteIDManagerLog) << (declare ? "Emergency declared." : "Emergency cleared.");
}

// ---- Positions

int RemoteIDManager::_region() const
{
    // Needs the settings, so callers must be sure that they exist.
    return _settings->region()->rawValue().toInt();
}

QGeoCoordinate RemoteIDManager::_gcsPosition() const
{
    QObject *source = ZvtVehicleHooks::instance()->gcsPositionSource();
    // Without a source the default coordinate is returned, which is invalid; callers test for that
    // instead of for a missing source.
    return source ? source->property("gcsPosition").value<QGeoCoordinate>() : QGeoCoordinate();
}

QGeoPositionInfo RemoteIDManager::_gcsPositionInfo() const
{
    QObject *source = ZvtVehicleHooks::instance()->gcsPositionSource();
    return source ? source->property("geoPositionInfo").value<QGeoPositionInfo>() : QGeoPositionInfo();
}

QGeoCoordinate RemoteIDManager::_takeoffPosition() const
{
    // The home position comes first. Without it an armed vehicle gives the place where it was
    // armed, which stays put in flight, and a disarmed one gives its current position.
    if (_vehicle->homePosition().isValid()) {
        return _vehicle->homePosition();
    }
    return _vehicle->armed() ? _vehicle->armedPosition() : _vehicle->coordinate();
}

void RemoteIDManager::_updateLastGCSPositionInfo(const QGeoPositionInfo &update)
{
    // An invalid update does not refresh the time, so the last good fix goes on ageing.
    if (!update.isValid()) {
        return;
    }
    _lastGCSPositionTime = update.timestamp().toUTC();
    // The CN location type follows the age of the fix.
    _checkLocationType();
}

void RemoteIDManager::_checkLocationType()
{
    // Only the CN region picks the type automatically; elsewhere the chosen type is left alone.
    if (_region() != CN) {
        return;
    }
    const QGeoCoordinate gcs = _gcsPosition();
    // Live GNSS only for a fix with a valid time that is at most 5 s old.
    const bool fixCurrent = _lastGCSPositionTime.isValid() &&
                            _lastGCSPositionTime.msecsTo(QDateTime::currentDateTimeUtc()) <= gcsPositionMaxAgeMsecs;
    int locationType = LiveGNSS;
    // Live GNSS needs a current fix that includes altitude. If that is missing, takeoff is used
    // only when such a position exists; with neither, the type stays live GNSS and
    // _sendSystemMessage judges the position itself.
    if (!(gcs.isValid() && gcs.type() == QGeoCoordinate::Coordinate3D && fixCurrent) && _takeoffPosition().isValid()) {
        locationType = Takeoff;
    }
    _settings->locationType()->setRawValue(locationType);
}

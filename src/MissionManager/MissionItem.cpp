/*
 * Holds the values of one mission command in Fact objects and converts them to and from JSON
 * objects and tab-separated text lines. Loading JSON first lifts older layouts, step by step on a
 * private copy, to the current seven-value layout, then checks everything, and only then writes to
 * the item through its setters. Changes to parameters 1 to 3 run private slots, which work out
 * from the current command whether the new value is a flight speed or a gimbal angle and emit the
 * matching signal. Throughout, NaN stands for a value that is absent, and it becomes null in JSON.
 */
#include "MissionItem.h"

#include "JsonHelper.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTextStream>

#include <cmath>

ZVT_LOGGING_CATEGORY(MissionItemLog, "zvt.missionmanager.missionitem")

namespace {
// These strings are the stored format, shared by save, load and the upgrade steps. Changing one
// makes plans written earlier fail the key checks in load.
constexpr const char *kTypeKey = "type";
constexpr const char *kFrameKey = "frame";
constexpr const char *kCommandKey = "command";
constexpr const char *kAutoContinueKey = "autoContinue";
constexpr const char *kParamsKey = "params";
constexpr const char *kDoJumpIdKey = "doJumpId";
// Belongs to an older layout: it is read during the upgrade, and save does not write it.
constexpr const char *kCoordinateKey = "coordinate";
constexpr const char *kSimpleItemType = "SimpleItem";
} // namespace

MissionItem::MissionItem(QObject *parent)
    : QObject(parent)
    , _autoContinueFact(0, QStringLiteral("AutoContinue"), FactMetaData::valueTypeUint32)
    , _commandFact(0, QStringLiteral("Command:"), FactMetaData::valueTypeUint32)
    , _frameFact(0, QStringLiteral("Frame:"), FactMetaData::valueTypeUint32)
    , _param1Fact(0, QStringLiteral("Param1:"), FactMetaData::valueTypeDouble)
    , _param2Fact(0, QStringLiteral("Param2:"), FactMetaData::valueTypeDouble)
    , _param3Fact(0, QStringLiteral("Param3:"), FactMetaData::valueTypeDouble)
    , _param4Fact(0, QStringLiteral("Param4:"), FactMetaData::valueTypeDouble)
    , _param5Fact(0, QStringLiteral("Latitude:"), FactMetaData::valueTypeDouble)
    , _param6Fact(0, QStringLiteral("Longitude:"), FactMetaData::valueTypeDouble)
    , _param7Fact(0, QStringLiteral("Altitude:"), FactMetaData::valueTypeDouble)
{
    _autoContinueFact.setRawValue(1);
    _commandFact.setRawValue(MAV_CMD_NAV_WAYPOINT);
    _frameFact.setRawValue(MAV_FRAME_GLOBAL_RELATIVE_ALT);
    // Connected after the defaults are written, so the slots do not run for them.
    _connectParams();
}

MissionItem::MissionItem(int sequenceNumber, MAV_CMD command, MAV_FRAME frame, double param1, double param2,
                         double param3, double param4, double param5, double param6, double param7, bool autoContinue,
                         bool isCurrentItem, QObject *parent)
    : QObject(parent)
    , _sequenceNumber(sequenceNumber)
    , _isCurrentItem(isCurrentItem)
    , _autoContinueFact(0, QString(), FactMetaData::valueTypeInt32)
    , _commandFact(0, QString(), FactMetaData::valueTypeUint32)
    , _frameFact(0, QString(), FactMetaData::valueTypeUint32)
    , _param1Fact(0, QStringLiteral("Param1:"), FactMetaData::valueTypeDouble)
    , _param2Fact(0, QStringLiteral("Param2:"), FactMetaData::valueTypeDouble)
    , _param3Fact(0, QStringLiteral("Param3:"), FactMetaData::valueTypeDouble)
    , _param4Fact(0, QStringLiteral("Param4:"), FactMetaData::valueTypeDouble)
    , _param5Fact(0, QStringLiteral("Lat/X:"), FactMetaData::valueTypeDouble)
    , _param6Fact(0, QStringLiteral("Lon/Y:"), FactMetaData::valueTypeDouble)
    , _param7Fact(0, QStringLiteral("Alt/Z:"), FactMetaData::valueTypeDouble)
{
    // The enums are kept as plain integers in their facts; command() and frame() cast them back.
    _commandFact.setRawValue(int(command));
    _frameFact.setRawValue(int(frame));
    _autoContinueFact.setRawValue(autoContinue ? 1 : 0);
    _param1Fact.setRawValue(param1);
    _param2Fact.setRawValue(param2);
    _param3Fact.setRawValue(param3);
    _param4Fact.setRawValue(param4);
    _param5Fact.setRawValue(param5);
    _param6Fact.setRawValue(param6);
    _param7Fact.setRawValue(param7);
    _connectParams();
}

// A QObject cannot be copied, so this builds a fresh waypoint item, which sets up its own facts
// and connections, and then takes over the values by assignment. The parent comes from the
// argument, not from the other item.
MissionItem::MissionItem(const MissionItem &other, QObject *parent)
    : MissionItem(0, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, 0, 0, 0, true, false, parent)
{
    *this = other;
}

MissionItem::~MissionItem() = default;

// Copies values only: the parent and the signal connections of this item stay as they are. The
// command goes in before the parameters because the slots run by parameter changes look at the
// command.
MissionItem &MissionItem::operator=(const MissionItem &other)
{
    _doJumpId = other._doJumpId;
    setCommand(other.command());
    setFrame(other.frame());
    setSequenceNumber(other._sequenceNumber);
    setAutoContinue(other.autoContinue());
    setIsCurrentItem(other._isCurrentItem);
    // Written directly rather than through the setParam functions, so the comparison with the old
    // value in _setParam is bypassed.
    _param1Fact.forceSetRawValue(other.param1());
    _param2Fact.forceSetRawValue(other.param2());
    _param3Fact.forceSetRawValue(other.param3());
    _param4Fact.forceSetRawValue(other.param4());
    _param5Fact.forceSetRawValue(other.param5());
    _param6Fact.forceSetRawValue(other.param6());
    _param7Fact.forceSetRawValue(other.param7());
    return *this;
}

// Only these three are wired because the specified values are taken from them: pitch from
// parameter 1, speed from parameter 2 and yaw from parameter 3. Both constructors must call this
// once; a second call would make each slot run twice per change.
void MissionItem::_connectParams()
{
    (void)connect(&_param1Fact, &Fact::rawValueChanged, this, &MissionItem::_param1Changed);
    (void)connect(&_param2Fact, &Fact::rawValueChanged, this, &MissionItem::_param2Changed);
    (void)connect(&_param3Fact, &Fact::rawValueChanged, this, &MissionItem::_param3Changed);
}

// The index starts at 1, not 0. An index outside 1 to 7 gives NaN, which a caller cannot tell
// apart from a parameter that holds NaN.
double MissionItem::param(int index) const
{
    switch (index) {
    case 1:
        return param1();
    case 2:
        return param2();
    case 3:
        return param3();
    case 4:
        return param4();
    case 5:
        return param5();
    case 6:
        return param6();
    case 7:
        return param7();
    default:
        return qQNaN();
    }
}

QGeoCoordinate MissionItem::coordinate() const
{
    const double lat = param5();
    const double lon = param6();
    if (!std::isfinite(lat) || !std::isfinite(lon)) {
        return QGeoCoordinate();
    }
    // Altitude is not part of the check above: a NaN altitude still gives a position, just one
    // without height.
    return QGeoCoordinate(lat, lon, param7());
}

// NaN means that this item sets no speed. With a speed command, 12.5 in parameter 2 returns 12.5,
// while 0, -1 or NaN there returns NaN, since none of them is greater than 0.
double MissionItem::specifiedFlightSpeed() const
{
    if (command() == MAV_CMD_DO_CHANGE_SPEED && param2() > 0) {
        return param2();
    }
    return qQNaN();
}

double MissionItem::specifiedGimbalPitch() const
{
    // Parameter 7 carries the mount mode for this command, so the angles count only in the
    // targeting mode. The exact comparison of doubles works because the mode is a small whole
    // number.
    if (command() == MAV_CMD_DO_MOUNT_CONTROL && param7() == double(MAV_MOUNT_MODE_MAVLINK_TARGETING)) {
        return param1();
    }
    return qQNaN();
}

double MissionItem::specifiedGimbalYaw() const
{
    if (command() == MAV_CMD_DO_MOUNT_CONTROL && param7() == double(MAV_MOUNT_MODE_MAVLINK_TARGETING)) {
        return param3();
    }
    return qQNaN();
}

// Stores before emitting, so a listener that reads the item back sees the new number. Setting the
// same number again emits nothing.
void MissionItem::setSequenceNumber(int sequenceNumber)
{
    if (_sequenceNumber != sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(_sequenceNumber);
    }
}

void MissionItem::setIsCurrentItem(bool isCurrentItem)
{
    if (_isCurrentItem != isCurrentItem) {
        _isCurrentItem = isCurrentItem;
        emit isCurrentItemChanged(_isCurrentItem);
    }
}

void MissionItem::setCommand(MAV_CMD command)
{
    if (_commandFact.rawValue().toInt() != int(command)) {
        _commandFact.setRawValue(int(command));
    }
}

void MissionItem::setFrame(MAV_FRAME frame)
{
    if (_frameFact.rawValue().toInt() != int(frame)) {
        _frameFact.setRawValue(int(frame));
    }
}

// Compares as bool, so any nonzero raw value already counts as true and is left as it is when true
// is set.
void MissionItem::setAutoContinue(bool autoContinue)
{
    if (_autoContinueFact.rawValue().toBool() != autoContinue) {
        _autoContinueFact.setRawValue(autoContinue ? 1 : 0);
    }
}

void MissionItem::_setParam(Fact &fact, double value)
{
    // NaN compares unequal to everything, so writing NaN always writes.
    if (fact.rawValue().toDouble() != value) {
        fact.forceSetRawValue(value);
    }
}

// The passed value is ignored: the getter rereads the fact and also checks the command and mode.
// On a plain waypoint it returns NaN and nothing is emitted.
void MissionItem::_param1Changed(const QVariant & /*value*/)
{
    const double pitch = specifiedGimbalPitch();
    if (!std::isnan(pitch)) {
        emit specifiedGimbalPitchChanged(pitch);
    }
}

void MissionItem::_param2Changed(const QVariant & /*value*/)
{
    const double speed = specifiedFlightSpeed();
    if (!std::isnan(speed)) {
        emit specifiedFlightSpeedChanged(speed);
    }
}

void MissionItem::_param3Changed(const QVariant & /*value*/)
{
    const double yaw = specifiedGimbalYaw();
    if (!std::isnan(yaw)) {
        emit specifiedGimbalYawChanged(yaw);
    }
}

// ---- JSON and text forms

void MissionItem::save(QJsonObject &json) const
{
    json[kTypeKey] = kSimpleItemType;
    json[kFrameKey] = int(frame());
    json[kCommandKey] = int(command());
    json[kAutoContinueKey] = autoContinue();
    // The sequence number is written as the jump id, not _doJumpId, so an item saved at position 5
    // is loaded with jump id 5.
    json[kDoJumpIdKey] = _sequenceNumber;
    QJsonArray params;
    for (int i = 1; i <= 7; i++) {
        const double value = param(i);
        // JSON has no NaN, so null takes its place; load turns it back into NaN.
        params.append(std::isnan(value) ? QJsonValue(QJsonValue::Null) : QJsonValue(value));
    }
    json[kParamsKey] = params;
}

// Recognises the oldest layout by its missing "params" array and gathers the four separate
// parameter keys into one. The result has only four values; _upgradeJsonFromV2 adds the position,
// so it must run afterwards.
bool MissionItem::_upgradeJsonFromV1(QJsonObject &json, QString &errorString)
{
    if (json.contains(kParamsKey)) {
        return true;
    }
    const QList<JsonHelper::KeyValidateInfo> keys = {
        {kTypeKey, QJsonValue::String, true},   {"param1", QJsonValue::Double, true},
        {"param2", QJsonValue::Double, true},   {"param3", QJsonValue::Double, true},
        {"param4", QJsonValue::Double, true},
    };
    if (!JsonHelper::validateKeys(json, keys, errorString)) {
        return false;
    }
    if (json[kTypeKey].toString() == QStringLiteral("missionItem")) {
        json[kTypeKey] = kSimpleItemType;
    }
    QJsonArray params;
    for (const char *key : {"param1", "param2", "param3", "param4"}) {
        params.append(json[key]);
        json.remove(key);
    }
    json[kParamsKey] = params;
    return true;
}

// Recognises the older layout by its "coordinate" key and moves the position to the end of
// "params". For example, [0, 0, 0, null] with latitude 47, longitude 8 and altitude 50 becomes [0,
// 0, 0, null, 47, 8, 50].
bool MissionItem::_upgradeJsonFromV2(QJsonObject &json, QString &errorString)
{
    if (!json.contains(kCoordinateKey)) {
        return true;
    }
    QGeoCoordinate coordinate;
    if (!JsonHelper::loadGeoCoordinate(json[kCoordinateKey], true /* altitudeRequired */, coordinate, errorString)) {
        return false;
    }
    QJsonArray params = json[kParamsKey].toArray();
    params.append(coordinate.latitude());
    params.append(coordinate.longitude());
    params.append(coordinate.altitude());
    json[kParamsKey] = params;
    json.remove(kCoordinateKey);
    return true;
}

bool MissionItem::load(const QJsonObject &json, int sequenceNumber, QString &errorString)
{
    // The upgrade steps edit the object they are given, so they work on a copy and the caller's
    // JSON stays untouched.
    QJsonObject copy = json;
    if (!_upgradeJsonFromV1(copy, errorString) || !_upgradeJsonFromV2(copy, errorString)) {
        return false;
    }
    const QList<JsonHelper::KeyValidateInfo> keys = {
        {kTypeKey, QJsonValue::String, true},     {kFrameKey, QJsonValue::Double, true},
        {kCommandKey, QJsonValue::Double, true},  {kParamsKey, QJsonValue::Array, true},
        {kAutoContinueKey, QJsonValue::Bool, true}, {kDoJumpIdKey, QJsonValue::Double, false},
    };
    if (!JsonHelper::validateKeys(copy, keys, errorString)) {
        return false;
    }
    if (copy[kTypeKey].toString() != QLatin1String(kSimpleItemType)) {
        errorString = tr("Type found: %1 must be: %2").arg(copy[kTypeKey].toString(), kSimpleItemType);
        return false;
    }
    const QJsonArray params = copy[kParamsKey].toArray();
    // This also catches upgrades that did not add up: four values without a coordinate, or seven
    // values plus a coordinate, which makes ten.
    if (params.count() != 7) {
        errorString = tr("%1 key must contains 7 values").arg(kParamsKey);
        return false;
    }
    // Parameters 1 to 4 must be numbers or null; the position is not checked here (a non-number reads as 0).
    for (int i = 0; i < 4; i++) {
        const QJsonValue value = params[i];
        if (value.type() != QJsonValue::Double && value.type() != QJsonValue::Null) {
            errorString = tr("Param %1 incorrect type %2, must be double or null").arg(i + 1).arg(int(value.type()));
            return false;
        }
    }

    // All checks are done by now, which is what keeps the item unchanged on failure; a new check
    // belongs above this line. The command is set before the parameters so that the slots judge
    // them by the new command.
    setCommand(static_cast<MAV_CMD>(copy[kCommandKey].toInt()));
    setFrame(static_cast<MAV_FRAME>(copy[kFrameKey].toInt()));
    // -1 marks an item whose JSON carried no jump id.
    _doJumpId = copy.contains(kDoJumpIdKey) ? copy[kDoJumpIdKey].toInt() : -1;
    setIsCurrentItem(false);
    setSequenceNumber(sequenceNumber);
    setAutoContinue(copy[kAutoContinueKey].toBool());
    Fact *facts[] = {&_param1Fact, &_param2Fact, &_param3Fact, &_param4Fact,
                     &_param5Fact, &_param6Fact, &_param7Fact};
    for (int i = 0; i < 7; i++) {
        const QJsonValue value = params[i];
        const double number = value.isNull() ? qQNaN() : value.toDouble();
        _setParam(*facts[i], number);
    }
    return true;
}

bool MissionItem::loadFromText(QTextStream &stream)
{
    // At the end of the stream the line is empty and splits into a single field, so the count
    // check fails. The line is consumed even when false is returned.
    const QStringList fields = stream.readLine().split(QLatin1Char('\t'));
    if (fields.count() != 12) {
        return false;
    }
    // Integer fields in base 10, the parameters as decimal numbers; a field that does not parse reads as 0.
    double values[12];
    for (int i = 0; i < 12; i++) {
        const QString field = fields[i].trimmed();
        // Fields 0 to 3 are sequence number, current flag, frame and command; field 11 is
        // auto-continue. Written as "16.0", a command does not parse as an integer and reads as 0.
        const bool integerField = i < 4 || i == 11;
        values[i] = integerField ? double(field.toInt(nullptr, 10)) : field.toDouble();
    }
    setCommand(static_cast<MAV_CMD>(int(values[3])));
    setSequenceNumber(int(values[0]));
    // Only 1 counts as true here and for auto-continue; any other number, such as 2, reads as
    // false.
    setIsCurrentItem(int(values[1]) == 1);
    setFrame(static_cast<MAV_FRAME>(int(values[2])));
    setParam1(values[4]);
    setParam2(values[5]);
    setParam3(values[6]);
    setParam4(values[7]);
    setParam5(values[8]);
    setParam6(values[9]);
    setParam7(values[10]);
    setAutoContinue(int(values[11]) == 1);
    return true;
}

/*
 * Keeps a submarine's telemetry facts up to date from incoming MAVLink messages. The constructor
 * creates and registers the facts; after that handleMessage picks the two message types of
 * interest, and _handleNamedValueFloat finds the fact by the name inside the message. The facts
 * stay the same objects throughout, and only their values change.
 */
#include "APMSubmarineFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QtNumeric>

namespace {

constexpr int kUpdateRateMsecs = 300;
// The Unavailable entry of the roll/pitch toggle.
constexpr double kRollPitchUnavailable = 2;

} // namespace

APMSubmarineFactGroup::APMSubmarineFactGroup(QObject *parent)
    : FactGroup(kUpdateRateMsecs, QStringLiteral(":/json/Vehicle/SubmarineFact.json"), parent)
{
    _camTiltFact = _addDoubleFact(QStringLiteral("cameraTilt"));
    _tetherTurnsFact = _addDoubleFact(QStringLiteral("tetherTurns"));
    _lightsLevel1Fact = _addDoubleFact(QStringLiteral("lights1"));
    _lightsLevel2Fact = _addDoubleFact(QStringLiteral("lights2"));
    _pilotGainFact = _addDoubleFact(QStringLiteral("pilotGain"));
    _inputHoldFact = _addDoubleFact(QStringLiteral("inputHold"));
    _rollPitchToggleFact = _addDoubleFact(QStringLiteral("rollPitchToggle"));
    _rangefinderDistanceFact = _addDoubleFact(QStringLiteral("rangefinderDistance"));
    _rangefinderTargetFact = _addDoubleFact(QStringLiteral("rangefinderTarget"));
    // Has to follow the creation above, which leaves NaN in the fact. Until the first RollPitch
    // message the toggle reads 2.
    _rollPitchToggleFact->setRawValue(kRollPitchUnavailable);
}

// NaN marks a fact for which no message has arrived yet, so it can't be mistaken for a real 0.
Fact *APMSubmarineFactGroup::_addDoubleFact(const QString &name)
{
    auto *fact = new Fact(0, name, FactMetaData::valueTypeDouble, this);
    _addFact(fact, name);
    fact->setRawValue(qQNaN());
    return fact;
}

void APMSubmarineFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_RANGEFINDER:
        _rangefinderDistanceFact->setRawValue(mavlink_msg_rangefinder_get_distance(&message));
        break;
    case MAVLINK_MSG_ID_NAMED_VALUE_FLOAT:
        _handleNamedValueFloat(message);
        break;
    default:
        break;
    }
}

void APMSubmarineFactGroup::_handleNamedValueFloat(const mavlink_message_t &message)
{
    mavlink_named_value_float_t namedValue;
    mavlink_msg_named_value_float_decode(&message, &namedValue);
    // The name fills at most its 10 bytes, without a terminator when it is that long.
    const QString name = QString::fromLatin1(namedValue.name, qstrnlen(namedValue.name, sizeof(namedValue.name)));
    const double value = namedValue.value;

    struct Entry
    {
        const char *name;
        Fact *fact;
        double scale;
    };
    // Scale 100 turns a fraction into percent: Lights1 with 0.5 sets 50. The table holds this
    // object's own Fact pointers, so it must not be made static.
    const Entry entries[] = {
        {"CamTilt", _camTiltFact, 100},       {"TetherTrn", _tetherTurnsFact, 1},
        {"Lights1", _lightsLevel1Fact, 100},  {"Lights2", _lightsLevel2Fact, 100},
        {"PilotGain", _pilotGainFact, 100},   {"InputHold", _inputHoldFact, 1},
        {"RollPitch", _rollPitchToggleFact, 1}, {"RFTarget", _rangefinderTargetFact, 1},
    };
    for (const Entry &entry : entries) {
        // The match is exact and case-sensitive, and a name not in the table is ignored.
        if (name == QLatin1String(entry.name)) {
            entry.fact->setRawValue(value * entry.scale);
            return;
        }
    }
}

/*
 * Combines the integrity states of two receiver groups into one set of facts. Each
 * gnssIntegrityReceived signal from a bound group clears the stale flag, restarts a single-shot
 * timer and recomputes the three states from what both groups hold at that moment. When the timer
 * runs out, the states go back to 255 and the flag is set again. The receivers come in through
 * attachReceivers; until then the facts keep the values the constructor gave them.
 */
#include "VehicleGPSAggregateFactGroup.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "VehicleGPSFactGroup.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(VehicleGPSAggregateFactGroupLog, "zvt.vehicle.factgroups.vehiclegpsaggregatefactgroup")

namespace {

constexpr int kGPSAggregateUpdateRateMsecs = 1000;
// Lies below the states, which start at 0, so qMax picks the receiver that has a value. The raw
// 255 would win instead.
constexpr int kNone = -1;
constexpr uint8_t kNoValue = 255;

// A receiver's state as a number; a missing group, a non-integer and 255 count as none.
int stateOf(VehicleGPSFactGroup *group, Fact *(VehicleGPSFactGroup::*fact)())
{
    if (!group) {
        return kNone;
    }
    bool ok = false;
    const int value = (group->*fact)()->rawValue().toInt(&ok);
    return (!ok || value == kNoValue) ? kNone : value;
}

// Error outranks Ok, Ok outranks Initializing, then Disabled, then Unknown.
int authenticationRank(int state)
{
    // The numbers do not follow severity: a plain maximum of 2 (Error) and 4 (Disabled) would give
    // 4 and hide the error.
    switch (state) {
    case 2:
        return 4;
    case 3:
        return 3;
    case 1:
        return 2;
    case 4:
        return 1;
    case 0:
        return 0;
    default:
        return kNone;
    }
}

} // namespace

VehicleGPSAggregateFactGroup::VehicleGPSAggregateFactGroup(QObject *parent)
    : FactGroup(kGPSAggregateUpdateRateMsecs, QStringLiteral(":/json/Vehicle/GPSFact.json"), parent)
{
    _spoofingStateFact = _makeFact("spoofingState");
    _jammingStateFact = _makeFact("jammingState");
    _authenticationStateFact = _makeFact("authenticationState");
    _isStaleFact = _makeFact("isStale");

    _spoofingStateFact->setRawValue(kNoValue);
    _jammingStateFact->setRawValue(kNoValue);
    _authenticationStateFact->setRawValue(kNoValue);
    _isStaleFact->setRawValue(true);

    _staleTimer.setSingleShot(true);
    _staleTimer.setInterval(staleTimeoutMsecs);
    (void)connect(&_staleTimer, &QTimer::timeout, this, &VehicleGPSAggregateFactGroup::_onStaleTimeout);
}

Fact *VehicleGPSAggregateFactGroup::_makeFact(const char *name)
{
    const QString factName = QString::fromLatin1(name);
    const FactMetaData *metaData = _nameToFactMetaDataMap.value(factName, nullptr);
    // Missing metadata is only logged. A fact of the fallback type is still made, so the
    // constructor can use the result without a null check.
    if (!metaData) {
        qCWarning(VehicleGPSAggregateFactGroupLog) << "No metadata for" << factName;
    }
    auto *fact = new Fact(0, factName, metaData ? metaData->type() : FactMetaData::valueTypeUint8, this);
    _addFact(fact, factName);
    return fact;
}

void VehicleGPSAggregateFactGroup::attachReceivers(VehicleGPSFactGroup *gps1, VehicleGPSFactGroup *gps2)
{
    // Old connections go first. Otherwise a group bound again would trigger two updates per
    // report, and a replaced group would go on triggering them.
    for (const QMetaObject::Connection &connection : std::as_const(_connections)) {
        (void)disconnect(connection);
    }
    _connections.clear();
    _gps1 = gps1;
    _gps2 = gps2;
    for (VehicleGPSFactGroup *group : {gps1, gps2}) {
        if (group) {
            _connections.append(connect(group, &VehicleGPSFactGroup::gnssIntegrityReceived, this,
                                        &VehicleGPSAggregateFactGroup::_onIntegrityUpdated));
        }
    }
    // Shows states the groups already hold without waiting for the next report.
    _updateAggregates();
}

void VehicleGPSAggregateFactGroup::_onIntegrityUpdated()
{
    _isStaleFact->setRawValue(false);
    // Starting a running timer begins the wait anew: with reports at 0 s and 3 s, the facts go
    // stale at 8 s.
    _staleTimer.start(staleTimeoutMsecs);
    _updateAggregates();
}

void VehicleGPSAggregateFactGroup::_onStaleTimeout()
{
    _spoofingStateFact->setRawValue(kNoValue);
    _jammingStateFact->setRawValue(kNoValue);
    _authenticationStateFact->setRawValue(kNoValue);
    _isStaleFact->setRawValue(true);
}

void VehicleGPSAggregateFactGroup::_updateAggregates()
{
    // The internal -1 must not reach the facts, which use 255 for "no value". It gets here when
    // neither receiver has a state.
    const auto stored = [](int value) { return value == kNone ? int(kNoValue) : value; };

    const int spoofing = qMax(stateOf(_gps1, &VehicleGPSFactGroup::spoofingState),
                              stateOf(_gps2, &VehicleGPSFactGroup::spoofingState));
    const int jamming = qMax(stateOf(_gps1, &VehicleGPSFactGroup::jammingState),
                             stateOf(_gps2, &VehicleGPSFactGroup::jammingState));
    const int auth1 = stateOf(_gps1, &VehicleGPSFactGroup::authenticationState);
    const int auth2 = stateOf(_gps2, &VehicleGPSFactGroup::authenticationState);
    // Compares ranks but keeps the state itself: 3 (Ok) and 2 (Error) rank 3 and 4, so 2 is
    // stored. On equal ranks the first receiver's state stands.
    const int authentication = authenticationRank(auth2) > authenticationRank(auth1) ? auth2 : auth1;

    _spoofingStateFact->setRawValue(stored(spoofing));
    _jammingStateFact->setRawValue(stored(jamming));
    _authenticationStateFact->setRawValue(stored(authentication));
}

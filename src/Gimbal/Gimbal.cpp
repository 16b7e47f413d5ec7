/*
 * Holds the state of one gimbal as a fact group: angles and ids live in facts, while rates,
 * capability flags and the lock, retract and control states are plain members whose setters emit a
 * change signal. A setter stays silent when the value is unchanged, so repeated reports do not
 * wake the listeners. Both constructors create the facts first, because _copyState writes into
 * facts that must already exist.
 */
#include "Gimbal.h"

#include "Fact.h"
#include "GimbalController.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(GimbalLog, "zvt.gimbal.gimbal")

Gimbal::Gimbal(GimbalController *parent)
    : FactGroup(1000, QStringLiteral(":/json/Vehicle/GimbalFact.json"), parent, false)
{
    _initFacts();
}

// A QObject cannot be copied, so the base is built anew under the same parent and state is then
// carried over into facts of this object's own.
Gimbal::Gimbal(const Gimbal &other)
    : FactGroup(1000, QStringLiteral(":/json/Vehicle/GimbalFact.json"), other.parent(), false)
{
    _initFacts();
    _copyState(other);
}

const Gimbal &Gimbal::operator=(const Gimbal &other)
{
    if (this != &other) {
        _copyState(other);
    }
    return *this;
}

Gimbal::~Gimbal() = default;

void Gimbal::_initFacts()
{
    // Each fact gets this gimbal as its parent and is freed with it, so the destructor has nothing
    // to do.
    _absoluteRollFact = new Fact(0, QStringLiteral("gimbalRoll"), FactMetaData::valueTypeFloat, this);
    _absolutePitchFact = new Fact(0, QStringLiteral("gimbalPitch"), FactMetaData::valueTypeFloat, this);
    _bodyYawFact = new Fact(0, QStringLiteral("gimbalYaw"), FactMetaData::valueTypeFloat, this);
    _absoluteYawFact = new Fact(0, QStringLiteral("gimbalAzimuth"), FactMetaData::valueTypeFloat, this);
    _deviceIdFact = new Fact(0, QStringLiteral("deviceId"), FactMetaData::valueTypeUint8, this);
    _managerCompidFact = new Fact(0, QStringLiteral("managerCompid"), FactMetaData::valueTypeUint8, this);

    _addFact(_absoluteRollFact, _absoluteRollFact->name());
    _addFact(_absolutePitchFact, _absolutePitchFact->name());
    _addFact(_bodyYawFact, _bodyYawFact->name());
    _addFact(_absoluteYawFact, _absoluteYawFact->name());
    _addFact(_deviceIdFact, _deviceIdFact->name());
    _addFact(_managerCompidFact, _managerCompidFact->name());

    // Readers find 0 until the first real value is set.
    for (Fact *fact : {_absoluteRollFact, _absolutePitchFact, _bodyYawFact, _absoluteYawFact}) {
        fact->setRawValue(0.0f);
    }
    _deviceIdFact->setRawValue(0);
    _managerCompidFact->setRawValue(0);
}

void Gimbal::_copyState(const Gimbal &other)
{
    // The plain members are assigned directly, not through the setters, so copying emits none of
    // their change signals.
    requestInformationRetries = other.requestInformationRetries;
    requestStatusRetries = other.requestStatusRetries;
    requestAttitudeRetries = other.requestAttitudeRetries;
    receivedInformation = other.receivedInformation;
    receivedStatus = other.receivedStatus;
    receivedAttitude = other.receivedAttitude;
    isComplete = other.isComplete;
    _neutral = other._neutral;
    _yawLock = other._yawLock;
    _retracted = other._retracted;
    _haveControl = other._haveControl;
    _othersHaveControl = other._othersHaveControl;

    // Values are copied, not pointers: both objects keep their own facts, and a later change in
    // one does not show in the other.
    _absoluteRollFact->setRawValue(other._absoluteRollFact->rawValue());
    _absolutePitchFact->setRawValue(other._absolutePitchFact->rawValue());
    _bodyYawFact->setRawValue(other._bodyYawFact->rawValue());
    _absoluteYawFact->setRawValue(other._absoluteYawFact->rawValue());
    _deviceIdFact->setRawValue(other._deviceIdFact->rawValue());
    _managerCompidFact->setRawValue(other._managerCompidFact->rawValue());
}

void Gimbal::addTo(FactGroup *group, const QString &name)
{
    // The group is given this object itself, not a copy, so it works with the live facts.
    group->addFactGroup(this, name);
    qCDebug(GimbalLog) << "added as Fact group" << name;
}

void Gimbal::setCapabilityFlags(uint32_t flags)
{
    // The value is stored before the signal goes out, so a slot that reads it back sees the new
    // one; the setters below keep the same order.
    if (_capabilityFlags != flags) {
        _capabilityFlags = flags;
        emit capabilityFlagsChanged();
    }
}

void Gimbal::setPitchRate(float rate)
{
    // Compared exactly, without a tolerance: the smallest change is signalled, and NaN, which
    // never equals itself, is signalled at every call.
    if (_pitchRate != rate) {
        _pitchRate = rate;
        emit pitchRateChanged();
    }
}

void Gimbal::setYawRate(float rate)
{
    if (_yawRate != rate) {
        _yawRate = rate;
        emit yawRateChanged();
    }
}

// Records and announces the state; the setter itself sends no command to the gimbal.
void Gimbal::setYawLock(bool yawLock)
{
    if (_yawLock != yawLock) {
        _yawLock = yawLock;
        emit yawLockChanged();
    }
}

void Gimbal::setRetracted(bool retracted)
{
    if (_retracted != retracted) {
        _retracted = retracted;
        emit retractedChanged();
    }
}

// Independent of the flag for others: setting one does not clear the other, so a caller has to
// update both when control changes hands.
void Gimbal::setGimbalHaveControl(bool set)
{
    if (_haveControl != set) {
        _haveControl = set;
        emit gimbalHaveControlChanged();
    }
}

void Gimbal::setGimbalOthersHaveControl(bool set)
{
    if (_othersHaveControl != set) {
        _othersHaveControl = set;
        emit gimbalOthersHaveControlChanged();
    }
}

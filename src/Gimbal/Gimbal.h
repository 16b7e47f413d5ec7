/*
 * Holds the state of one gimbal and sends nothing itself: GimbalController fills it in from
 * incoming messages and reads it back when it builds commands. Angles and ids live in Facts, while
 * flags and rates are plain members. The public request counters and received flags are the
 * controller's bookkeeping. It spends the counters while asking for missing messages, and sets
 * isComplete once information, status and attitude have all arrived, which is also when it
 * publishes the gimbal.
 */
#pragma once

#include "FactGroup.h"

#include <QtCore/QObject>

class Fact;
class GimbalController;

// One gimbal device behind a gimbal manager: its attitude as Facts, what of it has been heard, its flags and
// the rates the station commands.
class Gimbal : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *absoluteRoll READ absoluteRoll CONSTANT)
    Q_PROPERTY(Fact *absolutePitch READ absolutePitch CONSTANT)
    Q_PROPERTY(Fact *bodyYaw READ bodyYaw CONSTANT)
    Q_PROPERTY(Fact *absoluteYaw READ absoluteYaw CONSTANT)
    Q_PROPERTY(Fact *deviceId READ deviceId CONSTANT)
    Q_PROPERTY(Fact *managerCompid READ managerCompid CONSTANT)
    Q_PROPERTY(bool supportsRetract READ supportsRetract NOTIFY capabilityFlagsChanged)
    Q_PROPERTY(bool supportsYawLock READ supportsYawLock NOTIFY capabilityFlagsChanged)
    Q_PROPERTY(float pitchRate READ pitchRate NOTIFY pitchRateChanged)
    Q_PROPERTY(float yawRate READ yawRate NOTIFY yawRateChanged)
    Q_PROPERTY(bool yawLock READ yawLock NOTIFY yawLockChanged)
    Q_PROPERTY(bool retracted READ retracted NOTIFY retractedChanged)
    Q_PROPERTY(bool gimbalHaveControl READ gimbalHaveControl NOTIFY gimbalHaveControlChanged)
    Q_PROPERTY(bool gimbalOthersHaveControl READ gimbalOthersHaveControl NOTIFY gimbalOthersHaveControlChanged)

public:
    explicit Gimbal(GimbalController *parent);
    /// Takes the request counters, the received, complete, neutral, yaw-lock, retracted and control flags and
    /// the Facts' values; capability flags and rates start at 0.
    Gimbal(const Gimbal &other);
    const Gimbal &operator=(const Gimbal &other);
    ~Gimbal() override;

    Fact *absoluteRoll() const { return _absoluteRollFact; }
    Fact *absolutePitch() const { return _absolutePitchFact; }
    Fact *bodyYaw() const { return _bodyYawFact; }
    Fact *absoluteYaw() const { return _absoluteYawFact; }
    Fact *deviceId() const { return _deviceIdFact; }
    Fact *managerCompid() const { return _managerCompidFact; }

    uint32_t capabilityFlags() const { return _capabilityFlags; }
    // Tests bit 0 of the capability flags, as supportsYawLock tests bit 10: flags of 1025 (1024 +
    // 1) report both, and the initial 0 reports neither until manager information has arrived.
    bool supportsRetract() const { return _capabilityFlags & 1u; }
    bool supportsYawLock() const { return _capabilityFlags & 1024u; }
    // Degrees per second as commanded by this station, not a measured rate.
    // GimbalController::sendRate reads both rates back from here each time it repeats them.
    float pitchRate() const { return _pitchRate; }
    float yawRate() const { return _yawRate; }
    bool yawLock() const { return _yawLock; }
    bool retracted() const { return _retracted; }
    bool gimbalHaveControl() const { return _haveControl; }
    bool gimbalOthersHaveControl() const { return _othersHaveControl; }
    bool neutral() const { return _neutral; }

    void setCapabilityFlags(uint32_t flags);
    void setPitchRate(float rate);
    void setYawRate(float rate);
    void setYawLock(bool yawLock);
    void setRetracted(bool retracted);
    void setGimbalHaveControl(bool set);
    void setGimbalOthersHaveControl(bool set);
    // Unlike its neighbours, this state has no property or signal, so a change notifies nobody.
    void setNeutral(bool neutral) { _neutral = neutral; }

    /// Adds this gimbal to group (the vehicle) as a Fact group under name.
    void addTo(FactGroup *group, const QString &name);

    int requestInformationRetries = 3;
    // Spent in two stages: the attempts made at 6, 5, 4 and 3 ask for the default rate, those at 2
    // and 1 for one message every 5 seconds.
    int requestStatusRetries = 6;
    int requestAttitudeRetries = 3;
    bool receivedInformation = false;
    bool receivedStatus = false;
    bool receivedAttitude = false;
    // Once true, the controller stops asking for messages and does not publish the gimbal again.
    bool isComplete = false;

signals:
    void capabilityFlagsChanged();
    void pitchRateChanged();
    void yawRateChanged();
    void yawLockChanged();
    void retractedChanged();
    void gimbalHaveControlChanged();
    void gimbalOthersHaveControlChanged();

private:
    void _initFacts();
    void _copyState(const Gimbal &other);

    Fact *_absoluteRollFact = nullptr;
    Fact *_absolutePitchFact = nullptr;
    Fact *_bodyYawFact = nullptr;
    Fact *_absoluteYawFact = nullptr;
    Fact *_deviceIdFact = nullptr;
    Fact *_managerCompidFact = nullptr;

    uint32_t _capabilityFlags = 0;
    float _pitchRate = 0;
    float _yawRate = 0;
    bool _yawLock = false;
    bool _retracted = false;
    // The controller never sets this and _othersHaveControl together; both false means that no one
    // is known to be in control.
    bool _haveControl = false;
    bool _othersHaveControl = false;
    bool _neutral = false;
};

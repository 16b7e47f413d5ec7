#pragma once

#include "FactGroup.h"

class Fact;

// The station's clock: local time, UTC time and local date, refreshed every second.
class VehicleClockFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *currentTime READ currentTime CONSTANT)
    Q_PROPERTY(Fact *currentUTCTime READ currentUTCTime CONSTANT)
    Q_PROPERTY(Fact *currentDate READ currentDate CONSTANT)

public:
    explicit VehicleClockFactGroup(QObject *parent = nullptr);

    Fact *currentTime() { return _currentTimeFact; }
    Fact *currentUTCTime() { return _currentUTCTimeFact; }
    Fact *currentDate() { return _currentDateFact; }

protected slots:
    void _updateAllValues() override;

private:
    Fact *_currentTimeFact = nullptr;
    Fact *_currentUTCTimeFact = nullptr;
    Fact *_currentDateFact = nullptr;
};

#pragma once

#include "Fact.h"
#include "Section.h"

#include <QtCore/QMap>

class FactMetaData;

// A flight speed from this point of the mission on, sent as one MAV_CMD_DO_CHANGE_SPEED item.
class SpeedSection : public Section
{
    Q_OBJECT
    Q_PROPERTY(bool specifyFlightSpeed READ specifyFlightSpeed WRITE setSpecifyFlightSpeed
                   NOTIFY specifyFlightSpeedChanged)
    Q_PROPERTY(Fact *flightSpeed READ flightSpeed CONSTANT)

public:
    SpeedSection(PlanMasterController *masterController, QObject *parent = nullptr);

    bool specifyFlightSpeed() const { return _specifyFlightSpeed; }
    void setSpecifyFlightSpeed(bool specifyFlightSpeed);
    Fact *flightSpeed() { return &_flightSpeedFact; }

    bool settingsSpecified() const override { return _specifyFlightSpeed; }
    /// Only becomes available, and only for multi-rotor and fixed-wing vehicles.
    void setAvailable(bool available) override;
    bool scanForSection(QmlObjectListModel *visualItems, int scanIndex) override;
    void appendSectionItems(QList<MissionItem *> &items, QObject *missionItemParent, int &seqNum) override;
    int itemCount() const override { return _specifyFlightSpeed ? 1 : 0; }

signals:
    void specifyFlightSpeedChanged(bool specifyFlightSpeed);
    void specifiedFlightSpeedChanged(double flightSpeed);

private slots:
    void _updateSpecifiedFlightSpeed();
    void _flightSpeedChanged();

private:
    /// 1 (ground speed) for a multi-rotor, 0 (airspeed) otherwise.
    double _speedType() const;

    bool _specifyFlightSpeed = false;
    Fact _flightSpeedFact;

    static QMap<QString, FactMetaData *> _metaDataMap;
};

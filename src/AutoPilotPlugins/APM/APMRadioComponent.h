#pragma once

#include "VehicleComponent.h"

#include <QtCore/QList>

class Fact;

// The ArduPilot radio page: set up once one of the four mapped channels is no longer at its default range.
// Watches the range parameters of the channels the mapping currently names.
class APMRadioComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMRadioComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override;
    QStringList triggerParameterNames() const override { return {}; }

    /// The channel parameters watched now, in order.
    QStringList watchedParameterNames() const;

private slots:
    void _triggerChanged();

private:
    void _connectSetupTriggers();
    Fact *_fact(const QString &name) const;

    QList<Fact *> _triggerFacts;
};

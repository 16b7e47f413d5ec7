#pragma once

#include <QtCore/QObject>

class FirmwarePlugin;
class Vehicle;

// The set-up plug-in of one vehicle: whether the vehicle's setup is complete. Its set-up pages (components) are
// not built yet, so a vehicle whose parameters are in counts as set up.
class AutoPilotPlugin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY setupCompleteChanged)

public:
    AutoPilotPlugin(Vehicle *vehicle, QObject *parent);
    ~AutoPilotPlugin() override;

    bool setupComplete() const { return _setupComplete; }

public slots:
    /// Called by the vehicle's parameter store once the initial load is complete, before it reports the
    /// parameters ready.
    virtual void parametersReadyPreChecks();

signals:
    void setupCompleteChanged();

protected slots:
    void _recalcSetupComplete();

protected:
    Vehicle *_vehicle = nullptr;
    /// The vehicle's firmware plug-in at construction.
    FirmwarePlugin *_firmwarePlugin = nullptr;

private:
    bool _setupComplete = false;
};

#pragma once

#include "AutoPilotPlugin.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

// The set-up plug-in of an ArduPilot vehicle: its pages, the core's and the edition's (through ZvtSetupHooks),
// built once the parameters are ready and shown in one fixed order of page classes. The pages go with the
// plug-in.
class APMAutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    APMAutoPilotPlugin(Vehicle *vehicle, QObject *parent = nullptr);
    ~APMAutoPilotPlugin() override;

    /// Builds the list on the first call after the parameters are ready and brings it into the page order.
    const QVariantList &vehicleComponents() override;
    QString prerequisiteSetup(VehicleComponent *component) const override;

    /// Entries in the page order: the first entry whose class name contains each name of the fixed list, in
    /// that list's order, then the others as they stand.
    static QVariantList orderedComponents(const QVariantList &components);

    /// The board maker's service bulletin page named by the bad-board warning.
    static constexpr const char *serviceBulletinUrl = "https://docs.cubepilot.org/user-guides/autopilot/the-cube";

private slots:
    /// Warns about a CubeBlack board on a serial link whose third inertial sensors are missing.
    void _checkForBadCubeBlack(bool parametersReady);

private:
    /// Builds the pages, in their creation order.
    void _createComponents();
    /// Appends a page once its trigger parameters are connected; a null one (not built in) is skipped.
    VehicleComponent *_add(VehicleComponent *component);

    QVariantList _components;
    // The pages made without a QObject parent, deleted with the plug-in.
    QList<QPointer<VehicleComponent>> _unparented;
    VehicleComponent *_airframeComponent = nullptr;
    VehicleComponent *_radioComponent = nullptr;
};

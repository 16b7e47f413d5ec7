#pragma once

#include <QtCore/QObject>

// The plan of one vehicle. So far only what the start-up and shut-down call: no plan exists yet.
class PlanMasterController : public QObject
{
    Q_OBJECT

public:
    explicit PlanMasterController(QObject *parent = nullptr);

    /// Deletes the temporary plan files of the vehicles whose plans are in sync.
    static void removeAllVehicleTempPlansInSync();
};

/// Registers the plan types for QML.
void registerPlanQmlTypes();

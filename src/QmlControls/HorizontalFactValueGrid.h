/*
 * Adds two fixed settings group names to the inherited grid.
 */
#pragma once

#include "FactValueGrid.h"

// The grid of the telemetry bars and vehicle cards.
class HorizontalFactValueGrid : public FactValueGrid
{
    Q_OBJECT
    Q_PROPERTY(QString telemetryBarSettingsGroup READ telemetryBarSettingsGroup CONSTANT)
    Q_PROPERTY(QString vehicleCardSettingsGroup READ vehicleCardSettingsGroup CONSTANT)

public:
    explicit HorizontalFactValueGrid(QQuickItem *parent = nullptr);
    ~HorizontalFactValueGrid() override;

    // Forms part of the stored key, TelemetryBarUserSettings-2 for vehicle class 2, so a changed
    // string leaves saved layouts unread.
    static QString telemetryBarSettingsGroup() { return QStringLiteral("TelemetryBarUserSettings"); }
    static QString vehicleCardSettingsGroup() { return QStringLiteral("VehicleCardUserSettings"); }
};

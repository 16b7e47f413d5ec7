#pragma once

#include "PrecheckVehicleBaseAction.h"

// The flight-mode check: the page switches the vehicle's mode; closing it passes.
class PrecheckFlightModeAction : public PrecheckVehicleBaseAction
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit PrecheckFlightModeAction(QObject *parent = nullptr)
        : PrecheckVehicleBaseAction(parent)
    {
    }

    QString actionURL() const override { return pageUrl(QStringLiteral("MrvFlightModeSelector.qml")); }
    QString name() const override { return tr("Flight Mode"); }
    QString manualText() const override { return tr("Tap to select Flight Mode"); }
};

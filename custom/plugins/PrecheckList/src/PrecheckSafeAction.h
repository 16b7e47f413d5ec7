#pragma once

#include "PrecheckVehicleBaseAction.h"

// The fail-safe check: the page shows the fail-safe settings; closing it passes.
class PrecheckSafeAction : public PrecheckVehicleBaseAction
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit PrecheckSafeAction(QObject *parent = nullptr)
        : PrecheckVehicleBaseAction(parent)
    {
    }

    QString actionURL() const override { return pageUrl(QStringLiteral("MrvSafeProtection.qml")); }
    QString name() const override { return tr("Fault Protection"); }
    QString manualText() const override { return tr("Click to enter fault protection settings confirmation"); }
};

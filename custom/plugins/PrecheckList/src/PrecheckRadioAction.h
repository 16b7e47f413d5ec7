#pragma once

#include "PrecheckVehicleBaseAction.h"

// The radio check: the page shows the transmitter mode and the sticks; closing it passes.
class PrecheckRadioAction : public PrecheckVehicleBaseAction
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit PrecheckRadioAction(QObject *parent = nullptr)
        : PrecheckVehicleBaseAction(parent)
    {
    }

    QString actionURL() const override { return pageUrl(QStringLiteral("MrvRadioConfirm.qml")); }
    QString name() const override { return tr("Radio Control Confirmation"); }
    QString manualText() const override { return tr("Click to confirm the radio control mode"); }
};

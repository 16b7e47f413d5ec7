#pragma once

#include "MrvAPMRtkAlder.h"

// The RTK Damson receiver: one of a two-receiver moving-baseline pair, set up on the plain position page.
class MrvAPMRtkDamson : public MrvAPMRtkAlder
{
    Q_OBJECT

public:
    MrvAPMRtkDamson(const QString &name, const QString &image, int instance, Vehicle *vehicle, QObject *parent = nullptr)
        : MrvAPMRtkAlder(name, image, instance, vehicle, parent)
    {
        setIsDualAntennaSupported(true);
    }

    QString settingsURL() const override { return QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/GPSExtraParams.qml"); }
};

#pragma once

#include "MrvAPMRtkAlder.h"

// The RTK Cedar receiver: the RTK kind with its own settings page.
class MrvAPMRtkCedar : public MrvAPMRtkAlder
{
    Q_OBJECT

public:
    MrvAPMRtkCedar(const QString &name, const QString &image, int instance, Vehicle *vehicle, QObject *parent = nullptr)
        : MrvAPMRtkAlder(name, image, instance, vehicle, parent)
    {
    }

    QString settingsURL() const override { return QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/CedarRtkPage.qml"); }
};

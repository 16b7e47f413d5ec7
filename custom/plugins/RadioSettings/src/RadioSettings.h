#pragma once

#include "MrvFeatureSwitchPlugin.h"

// The edition's RadioSettings plug-in: its singleton "RadioSettings" lets the radio page offer transmitter mode 3,
// whose calibration pictures it carries under "qrc:/Plugins/RadioSettings/img/".
class RadioSettings : public MrvFeatureSwitchPlugin
{
    Q_OBJECT

public:
    explicit RadioSettings(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("RadioSettings"); }
    QString displayName() const override { return QStringLiteral("Radio Settings"); }
    QString description() const override;
};

#pragma once

#include "MrvFeatureSwitchPlugin.h"

// The edition's WindDirectionpointer plug-in: its singleton "WindDirectionpointer" lets the fly view's compass show
// the wind, with the pointer pictures it carries under "qrc:/Plugins/WindDirectionpointer/img/".
class WindDirectionpointer : public MrvFeatureSwitchPlugin
{
    Q_OBJECT

public:
    explicit WindDirectionpointer(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("WindDirectionpointer"); }
    QString displayName() const override { return QStringLiteral("Wind Direction pointer"); }
    QString description() const override;
};

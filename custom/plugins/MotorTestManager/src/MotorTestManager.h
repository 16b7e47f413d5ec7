#pragma once

#include "PluginsBase.h"

// The edition's MotorTestManager plug-in: it ships the Motor page (the component is made by the ArduPilot page
// list) and registers itself as the QML singleton "MotorTestManagerPlugin".
class MotorTestManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit MotorTestManager(QObject *parent = nullptr);

    /// The first plug-in constructed; null before.
    static MotorTestManager *instance();

    QString pluginName() const override { return QStringLiteral("MotorTestManager"); }
    QString displayName() const override;
    QString description() const override;

private slots:
    void _onAppInitialized();
};

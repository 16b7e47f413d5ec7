#pragma once

#include "PluginsBase.h"
#include "Simulator.h"

// The edition's simulator plug-in: the QML singleton SITLPlugin with the simulator manager, made once the
// application has started.
class SITL : public PluginsBase
{
    Q_OBJECT
    Q_PROPERTY(Mrv::Simulator *simulator READ simulator NOTIFY simulatorChanged)

public:
    explicit SITL(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("SITL"); }
    QString displayName() const override;
    QString description() const override;
    /// The singleton SITLPlugin and the pages as types of the module.
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// Null until the application has finished its start-up.
    Mrv::Simulator *simulator() const { return _simulator; }

signals:
    void simulatorChanged();

public slots:
    void _onAppInitialized();

private:
    Mrv::Simulator *_simulator = nullptr;
};

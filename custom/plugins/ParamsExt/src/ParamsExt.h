#pragma once

#include "PluginsBase.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

class Vehicle;

namespace Mrv {
class RemoteSettingsProxy;
}

// The parameter editor's reset commands: a vehicle's settings document on its SD card is cleared and saved
// first, then the autopilot's parameters are reset and read again. A vehicle without such a document is reset
// at once.
class ParamsExt : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")

public:
    enum ParamResetType { NoneResetParam = 0, ResetAllToDefault = 1, ResetAllToVehicleConfig = 2 };
    Q_ENUM(ParamResetType)

    explicit ParamsExt(QObject *parent = nullptr);
    ~ParamsExt() override;

    QString pluginName() const override { return QStringLiteral("ParamsExt"); }
    QString displayName() const override { return QStringLiteral("Params Ext"); }
    QString description() const override
    {
        return QStringLiteral("提供参数扩展功能，支持重置参数到默认值或飞行器配置");
    }
    bool initialize() override;
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// True when the reset now waits for the settings document's save; false when one already waits for this
    /// vehicle or when the parameters were reset at once.
    Q_INVOKABLE bool resetParams(Vehicle *vehicle, int type);
    /// A reset of this vehicle waits for its save.
    bool isWaiting(Vehicle *vehicle) const { return _waiting.contains(vehicle); }

public slots:
    void onSaveCompleted(int ecode);
    void onVehicleRemoved(Vehicle *vehicle);

private:
    struct Waiting
    {
        ParamResetType type = NoneResetParam;
        QPointer<Mrv::RemoteSettingsProxy> proxy;
    };

    /// Resets the parameters by type and reads them all again; the vehicle no longer waits.
    void _resetNow(Vehicle *vehicle, ParamResetType type);
    /// The banner of a failed clearing, when the vehicle's settings report a healthy card.
    void _showClearFailed(Vehicle *vehicle);

    QHash<Vehicle *, Waiting> _waiting;
};

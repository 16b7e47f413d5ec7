#pragma once

#include "PluginsBase.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoPositionInfo>

class QmlObjectListModel;
class RemoteIdVehicle;
class Vehicle;

// The edition's helper for the own vehicle's remote ID: one RemoteIdVehicle per connected vehicle whose
// parameters are loaded, the Basic ID write of the remote-ID settings page, and whether the station's own
// position fix is fresh.
class RemoteIDSettingsHelper : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QmlObjectListModel *remoteIDVehicles READ remoteIDVehicles CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool hasOther READ hasOther WRITE setHasOther NOTIFY hasOtherChanged)
    Q_PROPERTY(bool hasAPM READ hasAPM WRITE setHasAPM NOTIFY hasAPMChanged)
    Q_PROPERTY(bool locValid READ locValid WRITE setLocValid NOTIFY locValidChanged)

public:
    static constexpr int fixCheckMs = 1000;
    static constexpr qint64 fixFreshMs = 5000;

    explicit RemoteIDSettingsHelper(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("RemoteIDSettingsHelper"); }
    QString displayName() const override { return QStringLiteral("远程ID配置的辅助插件"); }
    QString description() const override { return QStringLiteral("这是一个远程ID配置的辅助插件"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    QmlObjectListModel *remoteIDVehicles() const { return _remoteIDVehicles; }
    bool running() const { return _running; }
    bool hasOther() const { return _hasOther; }
    void setHasOther(bool hasOther);
    bool hasAPM() const { return _hasAPM; }
    void setHasAPM(bool hasAPM);
    bool locValid() const { return _locValid; }
    void setLocValid(bool locValid);
    /// The vehicle object of a vehicle, null when it has none.
    RemoteIdVehicle *remoteIdVehicle(Vehicle *vehicle) const;

    Q_INVOKABLE void writeRemoteId(RemoteIdVehicle *ridv, const QString &basicId, uint idType, uint uaType, bool toVehicle,
                                   bool toRID);
    Q_INVOKABLE int utf8Length(const QString &text) const;

public slots:
    void onApplicationInit();
    void onVehicleAdded(Vehicle *vehicle);
    void onVehicleRemoved(Vehicle *vehicle);
    void onParametersReadyChanged(bool parametersReady);
    void onVehicleBasicIdConfigured();
    void onVehicleWriteTimeout();
    void onPosInfoUpdated(const QGeoPositionInfo &info);
    void onLocValidCheck();

signals:
    void runningChanged();
    void hasOtherChanged();
    void hasAPMChanged();
    void locValidChanged();

private:
    void _setRunning(bool running);
    void _addVehicle(Vehicle *vehicle);
    /// ArduPilot and other vehicles among those the vehicle manager lists, but removed.
    void _updateFirmwareKinds(const Vehicle *removed);

    QmlObjectListModel *_remoteIDVehicles = nullptr;
    bool _running = false;
    bool _hasOther = false;
    bool _hasAPM = false;
    bool _locValid = false;
    QPointer<RemoteIdVehicle> _current;
    QDateTime _lastFix;
    QTimer _fixCheckTimer;
};

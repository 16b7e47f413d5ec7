#pragma once

#include "FactPanelController.h"
#include "QmlObjectListModel.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class GimbalSerialSettings;

class VehicleRemoteSettings;

// The ArduPilot gimbal page's controller: one GimbalSerialSettings per mount instance, whose serial port is
// kept in the vehicle's remote settings under "GimbalSerialSettings". A save writes back only the instances
// this controller changed; the others keep what the document holds.
class APMGimbalComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel *gimbalSerialSettingsModel READ gimbalSerialSettingsModel CONSTANT)

public:
    explicit APMGimbalComponentController(QObject *parent = nullptr);
    ~APMGimbalComponentController() override;

    QmlObjectListModel *gimbalSerialSettingsModel() const { return _model; }
    /// "None", then "Serial1", "Serial2", ... while SERIALn_BAUD exists: the index is the port number.
    Q_INVOKABLE QStringList availableSerials() const { return _availableSerials; }
    bool loaded() const { return _loaded; }

public slots:
    void _loadConfig();
    void _saveConfig();
    void _onSettingsLoadCompleted(int errorCode);
    void _onSettingsSaveCompleted(qint64 requestId, int errorCode);

private:
    QmlObjectListModel *_model = nullptr;
    QStringList _availableSerials;
    QPointer<VehicleRemoteSettings> _remoteSettings;
    // The instances whose port this controller changed since it loaded.
    QSet<int> _changedInstances;
    bool _loaded = false;
    bool _loading = false;
};

#pragma once

#include "VehicleRemoteSettings.h"

#include <QtCore/QJsonObject>

namespace Mrv {
class RemoteSettings;
class RemoteSettingsProxy;
} // namespace Mrv

// The set-up pages' handle on a vehicle's remote settings: a Mrv::RemoteSettingsProxy whose part of the document
// is handed out as a JSON object. A save writes back only the keys changed since settings() last read the
// document, so the other users' keys (and values JSON cannot hold) stay as they are. Passes on every load and
// save of the vehicle's settings, whoever asked for them.
class MrvVehicleRemoteSettings : public VehicleRemoteSettings
{
    Q_OBJECT

public:
    explicit MrvVehicleRemoteSettings(Mrv::RemoteSettings *settings, QObject *parent = nullptr);
    ~MrvVehicleRemoteSettings() override;

    bool loadComplete() const override;
    bool documentHasSettings() const override;
    bool hasSettings() const override;
    /// Read afresh from the document on every call.
    QJsonObject &settings() override;
    bool save() override;

private:
    Mrv::RemoteSettingsProxy *_proxy = nullptr;
    // What settings() handed out, and the document's object as it was read then.
    QJsonObject _settings;
    QJsonObject _read;
};

#pragma once

#include "VehicleRemoteSettings.h"

#include <QtCore/QPointer>

namespace Mrv {

class RemoteSettings;

// One user's handle on a vehicle's settings document: the vehicle's object in it, and saving it. Passes the
// document's load and save completions on.
class RemoteSettingsProxy : public VehicleRemoteSettings
{
    Q_OBJECT

public:
    RemoteSettingsProxy(RemoteSettings *remoteSettings, QObject *parent = nullptr);

    bool loadComplete() const override;
    bool documentHasSettings() const override;
    /// The document is loaded and not empty.
    bool hasSettings() const override;
    QJsonObject &settings() override;
    /// True when the save was started; false when the vehicle's storage is not healthy (nothing is saved).
    bool save() override;

private:
    QPointer<RemoteSettings> _remoteSettings;
    // What settings() gives once the document has gone.
    QJsonObject _detached;
};

} // namespace Mrv

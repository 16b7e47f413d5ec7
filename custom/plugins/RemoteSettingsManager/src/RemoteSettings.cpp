#include "RemoteSettings.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QTimer>

ZVT_LOGGING_CATEGORY(RemoteSettingsLog, "gcs.plugins.remotesettingsmanager.remotesettings")

namespace Mrv {

RemoteSettings::RemoteSettings(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

bool RemoteSettings::hasSettings() const
{
    return !_documentNull && !_settings.isEmpty();
}

QJsonObject &RemoteSettings::vehicleSettings()
{
    _documentNull = false;
    return _settings;
}

void RemoteSettings::setScriptedLoadResult(int errorCode, const QJsonObject &stored)
{
    _loadError = errorCode;
    _stored = stored;
}

void RemoteSettings::load()
{
    QTimer::singleShot(0, this, [this, error = _loadError, stored = _stored]() {
        if (error == 0) {
            _settings = stored;
            _documentNull = false;
        }
        _loadCompleted = true;
        qCDebug(RemoteSettingsLog) << "load completed" << error;
        emit loadCompleted(error);
    });
}

qint64 RemoteSettings::save()
{
    const qint64 requestId = _nextRequestId++;
    _saved.append(_settings);
    QTimer::singleShot(0, this, [this, requestId, error = _saveError]() { emit saveCompleted(requestId, error); });
    return requestId;
}

} // namespace Mrv

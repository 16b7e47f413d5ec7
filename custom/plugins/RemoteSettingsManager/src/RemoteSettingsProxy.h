#pragma once

#include "RemoteSettings.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class Vehicle;

namespace Mrv {

// One user's handle on a vehicle's shared settings: its part of the document, and the answer to its own save
// requests, although every user shares one settings object and one save queue. Must not outlive the settings.
class RemoteSettingsProxy : public QObject
{
    Q_OBJECT

public:
    RemoteSettingsProxy(RemoteSettings *settings, QObject *parent = nullptr);

    /// The vehicle's object in the document (created empty when missing): read it and modify it in place.
    nlohmann::json &settings();
    /// Starts or queues a save of the document; false (answered at once by saveCompleted(2)) when the card is
    /// not healthy.
    bool save();
    bool isLoaded() const;
    /// The document is neither null nor empty.
    bool hasSettings() const;
    Vehicle *vehicle() const;
    RemoteSettings *remoteSettings() const { return _settings; }

signals:
    void loadCompleted(int ecode);
    void checkCompleted(int ecode);
    /// Once per answered save request of this proxy.
    void saveCompleted(int ecode);
    /// The vehicle's settings were cleared and saved (a parameter reset): what a user read of them is gone.
    void cleared();

private:
    void _onSaveCompleted(quint64 version, int ecode);

    QPointer<RemoteSettings> _settings;
    quint64 _pendingId = 0;
    bool _pending = false;
};

} // namespace Mrv

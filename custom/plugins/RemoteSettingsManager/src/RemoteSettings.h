#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>

class Vehicle;

namespace Mrv {

// One vehicle's settings document. So far kept in memory: a load gives the stored object with the scripted
// error code, a save records the object and completes with the scripted error code, both a turn of the event
// loop later; the storage's health is scripted too.
class RemoteSettings : public QObject
{
    Q_OBJECT

public:
    explicit RemoteSettings(Vehicle *vehicle, QObject *parent = nullptr);

    Vehicle *vehicle() const { return _vehicle; }
    /// A load has finished; set before loadCompleted is emitted.
    bool isLoadCompleted() const { return _loadCompleted; }
    /// The document is not null and not empty.
    bool hasSettings() const;
    /// The vehicle's object in the document, created empty when missing.
    QJsonObject &vehicleSettings();
    /// False while the vehicle's storage is not reported healthy.
    bool storageHealthy() const { return _storageHealthy; }

    /// Starts a load; loadCompleted follows.
    void load();
    /// Starts a save of the document; saveCompleted follows with the returned request id.
    qint64 save();

    /// What the next loads give: an error code (0: the stored object becomes the document).
    void setScriptedLoadResult(int errorCode, const QJsonObject &stored);
    /// The error code of the next saves.
    void setScriptedSaveResult(int errorCode) { _saveError = errorCode; }
    void setStorageHealthy(bool healthy) { _storageHealthy = healthy; }
    /// The vehicle's objects saved so far, in order.
    QList<QJsonObject> savedSettings() const { return _saved; }

signals:
    void loadCompleted(int errorCode);
    void saveCompleted(qint64 requestId, int errorCode);

private:
    Vehicle *const _vehicle;
    QJsonObject _settings;
    bool _documentNull = true;
    bool _loadCompleted = false;
    bool _storageHealthy = true;
    int _loadError = 0;
    QJsonObject _stored;
    int _saveError = 0;
    qint64 _nextRequestId = 1;
    QList<QJsonObject> _saved;
};

} // namespace Mrv

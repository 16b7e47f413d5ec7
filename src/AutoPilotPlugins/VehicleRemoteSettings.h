#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QObject>

// One user's handle on a vehicle's settings document kept on the vehicle: the vehicle's JSON object in it, its
// load state, and saving it back. The edition implements it; signals follow every load and save of that
// vehicle's document, whoever asked for them.
class VehicleRemoteSettings : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~VehicleRemoteSettings() override;

    /// A load of the document has finished (successfully or not).
    virtual bool loadComplete() const = 0;
    /// The document is not null and not empty.
    virtual bool documentHasSettings() const = 0;
    /// The document is loaded and not empty.
    virtual bool hasSettings() const = 0;
    /// The vehicle's object in the document, created empty when missing.
    virtual QJsonObject &settings() = 0;
    /// True when the save was started or queued; false when the vehicle's storage is not healthy.
    virtual bool save() = 0;

signals:
    void loadCompleted(int errorCode);
    void saveCompleted(qint64 requestId, int errorCode);
};

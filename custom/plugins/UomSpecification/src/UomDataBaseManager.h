#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

class DroneCANManager;
class DroneCANMonitor;
class Vehicle;

namespace Mrv {
class RemoteSettingsProxy;
}

// One aircraft's operation-management data where they travel with it: the group "UOMSettings" of the vehicle's
// settings document on its SD card, every value a JSON string, saved 1000 ms after the last change; the identity
// fields are mirrored to and from the remote-ID module on the CAN bus ("net.telkaro.vexa.gb"). The vehicle's
// UomSettings and UomVerifyManager feed it through the setters and take what it read from synchrodataFinished.
// After a failed load (other than a missing file) the document is not saved over: it holds other groups too.
class UomDataBaseManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")

public:
    struct InfoData
    {
        QString fcsn;
        QString sn;
        QString producerId;
        QString keyId;
        QString registerStatus;
        QString actived;
        QString uasModel;
        QString uasId;
        QString uscCode;
        QString aircraftClass;
        QString category;
        QString appId;
        QString appKey;

        bool operator==(const InfoData &other) const = default;
    };

    static constexpr const char *groupName = "UOMSettings";
    static constexpr const char *moduleNodeName = "net.telkaro.vexa.gb";
    static constexpr int uploadDelayMs = 1000;
    static constexpr int forwardStopDelayMs = 1000;
    /// The thirteen keys of the stored group, in the order they are written.
    static const QStringList keys;

    UomDataBaseManager(Vehicle *vehicle, QObject *parent = nullptr);
    ~UomDataBaseManager() override;

    void setUp();
    InfoData info() const { return _info; }
    Vehicle *vehicle() const { return _vehicle; }
    /// The last load of the document failed otherwise than by a missing file: nothing is saved over it.
    bool loadFailed() const { return _loadFailed; }
    /// A change waits for its upload.
    bool uploadPending() const { return _uploadTimer.isActive(); }

    void setSn(const QString &fcsn, const QString &sn);
    void setProducerId(const QString &fcsn, const QString &producerId);
    void setKeyId(const QString &fcsn, const QString &keyId);
    void setUasModel(const QString &fcsn, const QString &uasModel);
    void setUasId(const QString &fcsn, const QString &uasId);
    void setUscCode(const QString &fcsn, const QString &uscCode);
    void setAppId(const QString &fcsn, const QString &appId);
    void setAppKey(const QString &fcsn, const QString &appKey);
    void setCategory(const QString &fcsn, uint category);
    void setAircraftClass(const QString &fcsn, uint aircraftClass);
    void setRegisterStatus(const QString &fcsn, int registerStatus);
    void setActived(const QString &fcsn, bool actived);

    /// A row of the local database's operation log.
    void addOperateRecord(const QString &fcsn, const QString &op, const QString &result);

    /// The registration mark as the module keeps it: every "UAS" removed, in any letter case.
    static QString markWithoutPrefix(const QString &uasId);
    /// The module's mark as stored: "UAS" put in front unless empty or already starting with it.
    static QString markWithPrefix(const QString &mark);

signals:
    void dataBaseChanged();
    void synchrodataFinished(bool hasInfo, const UomDataBaseManager::InfoData &info);

private slots:
    void _onSettingsLoadCompleted(int ecode);
    void _onLoadResult(int ecode);
    void upload();
    void _onRidMonitorAdded(Vehicle *vehicle);
    void _onRidMonitorRemoved(Vehicle *vehicle);
    void _loadConfigFromRID();
    void _saveConfigToRID();

private:
    bool _setField(QString InfoData::*field, const QString &fcsn, const QString &value);
    void _readGroup();
    bool _forceBind() const;
    /// The vehicle's monitor when it has found the module by its exact name.
    DroneCANMonitor *_moduleMonitor() const;
    DroneCANManager *_moduleManager() const;
    /// Writes the parameters the module has (each forced), stores them on the node and ends the forwarding 1000 ms
    /// after the last write.
    void _writeModule(const QList<QPair<QString, QVariant>> &values);

    QPointer<Vehicle> _vehicle;
    InfoData _info;
    Mrv::RemoteSettingsProxy *_proxy = nullptr;
    QTimer _uploadTimer;
    /// Ends the module's CAN forwarding 1000 ms after the last write to it.
    QTimer _forwardStopTimer;
    bool _loaded = false;
    bool _moduleFound = false;
    bool _loadFailed = false;
    QPointer<DroneCANMonitor> _monitor;
};

Q_DECLARE_METATYPE(UomDataBaseManager::InfoData)

#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class UomDataBaseManager;
class UomSettings;
class UomSpecificationHttpClient;
class UomVerifyManager;
class Vehicle;

namespace Mrv {
class FlightController;
}

// The operation-management service's settings that belong to no one aircraft, in the settings file's group
// "UomSpecification": the endpoints, the switches of the registration check and of the flight-data reports, the
// proxy (its password in the secret store) and the times of recent requests that keep an operation for the same
// aircraft identity to once per interval, also across restarts. It owns, per eligible vehicle, the vehicle's
// UomSettings, UomVerifyManager and UomDataBaseManager.
class UomSpecificationSettings : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_MOC_INCLUDE("UomSettings.h")
    Q_MOC_INCLUDE("UomVerifyManager.h")
    Q_MOC_INCLUDE("FlightController.h")
    Q_PROPERTY(bool integrationTesting READ integrationTesting WRITE setIntegrationTesting NOTIFY integrationTestingChanged)
    Q_PROPERTY(bool needToActive READ needToActive WRITE setNeedToActive NOTIFY needToActiveChanged)
    Q_PROPERTY(bool forceNeedToActive READ forceNeedToActive WRITE setForceNeedToActive NOTIFY forceNeedToActiveChanged)
    Q_PROPERTY(bool enabledSend READ enabledSend WRITE setEnabledSend NOTIFY enabledSendChanged)
    Q_PROPERTY(bool forceSend READ forceSend WRITE setForceSend NOTIFY forceSendChanged)
    Q_PROPERTY(bool forceBind READ forceBind WRITE setForceBind NOTIFY forceBindChanged)
    Q_PROPERTY(bool skipUomForSimulator READ skipUomForSimulator WRITE setSkipUomForSimulator NOTIFY skipUomForSimulatorChanged)

public:
    static constexpr const char *settingsGroup = "UomSpecification";
    /// The proxy password's key in the secret store.
    static constexpr const char *proxyPasswordKey = "UomSpecification/proxyPwd";
    static constexpr quint64 defaultMinInterval = 60000;

    static QString defaultFlightStatusSendUrl();
    static QString defaultRidDataSendUrl();
    static QString defaultVerifyRegisterUrl();
    static QString defaultReportActiveStateUrl();
    static QString defaultCancelRegisterUrl();

    /// The lower-case hexadecimal SHA-256 of the UTF-8 of the operation's URL and the aircraft's producer id,
    /// key id and UPIC, joined without separators.
    static QString requestFingerprint(const QString &url, const QString &producerId, const QString &keyId,
                                      const QString &sn);

    explicit UomSpecificationSettings(QObject *parent = nullptr);
    ~UomSpecificationSettings() override;

    /// Follows the vehicles and flight controllers, loads the settings and makes the objects of the vehicles
    /// present now.
    void setUp();

    bool integrationTesting() const { return _integrationTesting; }
    bool needToActive() const { return _needToActive; }
    bool forceNeedToActive() const { return _forceNeedToActive; }
    bool enabledSend() const { return _enabledSend; }
    bool forceSend() const { return _forceSend; }
    bool forceBind() const { return _forceBind; }
    bool skipUomForSimulator() const { return _skipUomForSimulator; }
    void setIntegrationTesting(bool integrationTesting);
    void setNeedToActive(bool needToActive);
    void setForceNeedToActive(bool forceNeedToActive);
    void setEnabledSend(bool enabledSend);
    void setForceSend(bool forceSend);
    void setForceBind(bool forceBind);
    void setSkipUomForSimulator(bool skipUomForSimulator);

    QString flightStatusSendUrl() const { return _flightStatusSendUrl; }
    QString ridDataSendUrl() const { return _ridDataSendUrl; }
    QString verifyRegisterUrl() const { return _verifyRegisterUrl; }
    QString reportActiveStateUrl() const { return _reportActiveStateUrl; }
    QString cancelRegisterUrl() const { return _cancelRegisterUrl; }
    quint64 minInterval() const { return _minInterval; }

    /// Gives the client the proxy of the settings when a proxy host and port are set; a client given it before
    /// the password has been read from the secret store gets it again then.
    void applyProxy(UomSpecificationHttpClient *client);
    /// The proxy password has been read (or found absent or unreadable).
    bool proxyPasswordLoaded() const { return _proxyPasswordLoaded; }

    Q_INVOKABLE bool vehicleIsSimulator(Vehicle *vehicle) const;
    // The text overloads come first: of two equally good overloads QML calls the one declared last, and a
    // vehicle converts to text as well as to a vehicle.
    Q_INVOKABLE UomSettings *getUomSettings(const QString &fcSn) const;
    Q_INVOKABLE UomSettings *getUomSettings(Vehicle *vehicle) const;
    Q_INVOKABLE UomVerifyManager *getUomVerifyManager(const QString &fcSn) const;
    Q_INVOKABLE UomVerifyManager *getUomVerifyManager(Vehicle *vehicle) const;
    Q_INVOKABLE QString getClipboardText() const;
    UomDataBaseManager *getDataBaseManager(Vehicle *vehicle) const { return _dataBaseManagers.value(vehicle, nullptr); }

    /// The vehicle's object, made when missing; null for a vehicle the service leaves out.
    UomSettings *obtainUomSettings(Vehicle *vehicle);
    UomVerifyManager *obtainUomVerifyManager(Vehicle *vehicle);

    /// Stores the time of a request (ms since the epoch) under its fingerprint, in the settings file at once.
    void recordRequestTime(const QString &fingerprint, quint64 time);
    void removeRequestTime(const QString &fingerprint);
    bool hasRequestTime(const QString &fingerprint) const { return _requestTimes.contains(fingerprint); }
    quint64 requestTime(const QString &fingerprint) const { return _requestTimes.value(fingerprint, 0); }
    QMap<QString, quint64> requestTimes() const { return _requestTimes; }

signals:
    void integrationTestingChanged();
    void needToActiveChanged();
    void forceNeedToActiveChanged();
    void enabledSendChanged();
    void forceSendChanged();
    void forceBindChanged();
    void skipUomForSimulatorChanged();
    void flightStatusSendUrlChanged();
    void ridDataSendUrlChanged();
    void verifyRegisterUrlChanged();
    void reportActiveStateUrlChanged();
    void cancelRegisterUrlChanged();
    void uomSettingsCountChanged(int count);
    void uomVerifyCountChanged(int count);
    /// The proxy password has been read from the secret store.
    void proxyPasswordRead();

private slots:
    void _onVehicleSnChanged();
    void _onVehicleAdded(Vehicle *vehicle);
    void _onVehicleRemoved(Vehicle *vehicle);
    void _onEnabledChanged();
    void _onNeedToActiveChanged();
    void _onFlightControllerAdded(Mrv::FlightController *fc);
    void _onFlightControllerSimulatorChanged();

private:
    void _load();
    void _loadProxyPassword(const QString &legacyPassword);
    void _writeValue(const char *key, const QVariant &value) const;
    void _writeRequestTimes() const;
    bool _isLeftOut(Vehicle *vehicle) const;
    /// A new data-base manager of the vehicle in place of the old one, handed to its objects and set up.
    void _attachDataBaseManager(Vehicle *vehicle);
    void _deleteVehicleObjects(Vehicle *vehicle);

    bool _integrationTesting = false;
    bool _needToActive = true;
    bool _forceNeedToActive = false;
    bool _enabledSend = true;
    bool _forceSend = false;
    bool _forceBind = false;
    bool _skipUomForSimulator = true;
    QString _flightStatusSendUrl;
    QString _ridDataSendUrl;
    QString _verifyRegisterUrl;
    QString _reportActiveStateUrl;
    QString _cancelRegisterUrl;
    QString _proxyHost;
    uint _proxyPort = 0;
    QString _proxyUser;
    QString _proxyPassword;
    bool _proxyPasswordLoaded = false;
    quint64 _minInterval = defaultMinInterval;
    QMap<QString, quint64> _requestTimes;
    QMap<Vehicle *, UomSettings *> _uomSettings;
    QMap<Vehicle *, UomVerifyManager *> _verifyManagers;
    QMap<Vehicle *, UomDataBaseManager *> _dataBaseManagers;
};

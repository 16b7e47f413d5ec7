#pragma once

#include "UomDataBaseManager.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

class DroneCANMonitor;
class QEventLoop;
class UomSpecificationHttpClient;
class UomSpecificationSettings;
class Vehicle;

// One aircraft's client of the real-name registration service: asks whether it is registered, reports it
// activated or no longer activated, cancels its registration with a reason, each operation at most once per
// interval for the same identity; keeps the identifiers that sign the requests and shows every outcome. Each
// answer is matched to the request it answers; an outcome that follows another of the same request (the
// cancellation after a time-out, the request's failure after its TLS errors) is not a second outcome.
class UomVerifyManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QString vehicleSerialNumber READ vehicleSerialNumber WRITE setVehicleSerialNumber NOTIFY vehicleSerialNumberChanged)
    Q_PROPERTY(Vehicle *vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString sn READ sn WRITE setSn NOTIFY snChanged)
    Q_PROPERTY(QString producerId READ producerId WRITE setProducerId NOTIFY producerIdChanged)
    Q_PROPERTY(QString keyId READ keyId WRITE setKeyId NOTIFY keyIdChanged)
    Q_PROPERTY(RegisterStatus registerStatus READ registerStatus WRITE setRegisterStatus NOTIFY registerStatusChanged)
    Q_PROPERTY(bool actived READ actived WRITE setActived NOTIFY activedChanged)
    Q_PROPERTY(QVariantList availableCancelTypes READ availableCancelTypes CONSTANT)
    Q_PROPERTY(int cancelType READ cancelType WRITE setCancelType NOTIFY typeChanged)
    Q_PROPERTY(QString cancelReason READ cancelReason WRITE setCancelReason NOTIFY cancelReasonChanged)
    Q_PROPERTY(bool verifyRegisterApiEnabled READ verifyRegisterApiEnabled NOTIFY verifyRegisterApiEnabledChanged)
    Q_PROPERTY(bool reportActiveStateApiEnabled READ reportActiveStateApiEnabled NOTIFY reportActiveStateApiEnabledChanged)
    Q_PROPERTY(bool cancelRegisterApiEnabled READ cancelRegisterApiEnabled NOTIFY cancelRegisterApiEnabledChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged)
    Q_PROPERTY(QString submitErrorMsg READ submitErrorMsg WRITE setSubmitErrorMsg NOTIFY submitErrorMsgChanged)
    Q_PROPERTY(ErrorType errorType READ errorType WRITE setErrorType NOTIFY errorTypeChanged)

public:
    enum ErrorType { NoError = 0, RIDNotFoundError = 1, InvalidError = 2, ResponseError = 3, NetworkError = 4, UnknownError = 5 };
    Q_ENUM(ErrorType)
    enum RegisterStatus { UnknownStatus = 0, UnRegisteredStatus = 1, RegisteredStatus = 2, Deactivated = 3 };
    Q_ENUM(RegisterStatus)

    static constexpr int checkIntervalMs = 1000;
    static constexpr int waitResultMs = 3000;
    static constexpr int cancelRegisterDelayMs = 100;

    explicit UomVerifyManager(Vehicle *vehicle, QObject *parent = nullptr);
    ~UomVerifyManager() override;

    QString vehicleSerialNumber() const { return _vehicleSerialNumber; }
    Vehicle *vehicle() const { return _vehicle; }
    bool enabled() const { return _enabled; }
    QString sn() const { return _sn; }
    QString producerId() const { return _producerId; }
    QString keyId() const { return _keyId; }
    RegisterStatus registerStatus() const { return _registerStatus; }
    bool actived() const { return _actived; }
    QVariantList availableCancelTypes() const;
    int cancelType() const;
    /// The code sent as "TYPE": 0, 3 or 4.
    int cancelTypeCode() const { return _cancelTypeCode; }
    QString cancelReason() const { return _cancelReason; }
    bool verifyRegisterApiEnabled() const { return _verifyRegisterApiEnabled; }
    bool reportActiveStateApiEnabled() const { return _reportActiveStateApiEnabled; }
    bool cancelRegisterApiEnabled() const { return _cancelRegisterApiEnabled; }
    bool isValid() const { return _isValid; }
    QString submitErrorMsg() const { return _submitErrorMsg; }
    ErrorType errorType() const { return _errorType; }
    bool isFindedTargetDevice() const { return _isFindedTargetDevice; }
    UomSpecificationHttpClient *client() const { return _client; }

    void setVehicleSerialNumber(const QString &vehicleSerialNumber);
    void setVehicle(Vehicle *vehicle);
    void setEnabled(bool enabled);
    void setSn(const QString &sn);
    void setProducerId(const QString &producerId);
    void setKeyId(const QString &keyId);
    void setRegisterStatus(RegisterStatus registerStatus);
    void setActived(bool actived);
    void setCancelType(int cancelType);
    void setCancelReason(const QString &cancelReason);
    void setSubmitErrorMsg(const QString &submitErrorMsg);
    void setErrorType(ErrorType errorType);

    void setDataBaseManager(UomDataBaseManager *dataBaseManager);

    Q_INVOKABLE void queryRegisterStatus();
    Q_INVOKABLE void setVehicleActived(bool actived);
    Q_INVOKABLE void reportVehicleActiveStatus();
    Q_INVOKABLE void cancelRegister();
    Q_INVOKABLE void cancelActiveAndRegister();
    Q_INVOKABLE void refreshRIDParameters();
    /// Asks for the registration status and serves events until its answer arrives, at most 3000 ms: empty, or
    /// the time-out text. The outcome is then read from errorType, registerStatus and actived.
    QString queryRegisterStatusWaitResult();

signals:
    void vehicleSerialNumberChanged();
    void vehicleChanged();
    void enabledChanged();
    void snChanged();
    void producerIdChanged();
    void keyIdChanged();
    void registerStatusChanged();
    void activedChanged();
    void typeChanged();
    void cancelReasonChanged();
    void verifyRegisterApiEnabledChanged();
    void reportActiveStateApiEnabledChanged();
    void cancelRegisterApiEnabledChanged();
    void isValidChanged();
    void submitErrorMsgChanged();
    void errorTypeChanged();
    void isFindedTargetDeviceChanged();

private slots:
    void _onClientResponseReceived(quint64 requestId, const QByteArray &data, int statusCode);
    void _onClientErrorOccurred(quint64 requestId, int errorCode, const QString &error);
    void _onSynchrodataFinished(bool hasInfo, const UomDataBaseManager::InfoData &info);
    void _updateMsg();
    void _updateIsValid();
    void _onRidMonitorAdded(Vehicle *vehicle);
    void _onRidMonitorRemoved(Vehicle *vehicle);
    void _onIsFindedTargetDeviceChanged();
    void _onCheckRequestApiEnabledTimeout();

private:
    enum class Request { Verify, Activate, Deactivate, CancelRegister, CancelActiveAndRegister };

    /// Checks, enciphers and posts one request; its id, 0 when it was refused or skipped.
    quint64 _send(Request kind);
    QString _endpoint(Request kind) const;
    QString _fingerprint(Request kind) const;
    void _setApiEnabled(Request kind, bool enabled);
    /// Each operation allowed unless the request times hold its fingerprint from within the interval.
    void _refreshApiFlags();
    void _log(const QString &op, const QString &result);
    void _setIsFindedTargetDevice(bool found);
    DroneCANMonitor *_monitorOf() const;
    void _autoQuery();
    UomSpecificationSettings *_serviceSettings() const;
    /// The outcome of a request arrived: a wait for it ends.
    void _requestAnswered(quint64 requestId);
    void _handleVerifyBody(const QJsonObject &body);
    void _handleActiveStateBody(Request kind, const QJsonObject &body);
    void _handleCancelRegisterBody(const QJsonObject &body);

    QString _vehicleSerialNumber;
    QPointer<Vehicle> _vehicle;
    bool _enabled = true;
    QString _sn;
    QString _producerId;
    QString _keyId;
    RegisterStatus _registerStatus = UnknownStatus;
    bool _actived = false;
    int _cancelTypeCode = 4;
    QString _cancelReason;
    bool _verifyRegisterApiEnabled = true;
    bool _reportActiveStateApiEnabled = true;
    bool _cancelRegisterApiEnabled = true;
    bool _isValid = false;
    QString _submitErrorMsg;
    ErrorType _errorType = NoError;
    bool _isFindedTargetDevice = false;

    UomSpecificationHttpClient *_client = nullptr;
    QHash<quint64, Request> _pending;
    QString _token;
    QSet<quint64> _awaited;  ///< verify requests an arming check waits for
    QSet<quint64> _answered; ///< those of them answered
    QList<QEventLoop *> _waitLoops;
    bool _autoQueried = false;
    QPointer<UomDataBaseManager> _dataBaseManager;
    QPointer<DroneCANMonitor> _monitor;
    bool _synchronised = false;
    QTimer _checkTimer;
};

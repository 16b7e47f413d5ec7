#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(RemoteIDManagerLog)

class RemoteIDSettings;
class Vehicle;

// The station's side of Open Drone ID over MAVLink for one vehicle: follows the remote-ID transmitter's
// OPEN_DRONE_ID_ARM_STATUS and, while it hears from it, sends once a second what only the station knows:
// the operator's position (OPEN_DRONE_ID_SYSTEM), a self-ID text and the operator ID, by the regional rules
// of the remote-ID settings. Validates the EU operator registration number.
class RemoteIDManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool armStatusGood READ armStatusGood NOTIFY armStatusGoodChanged)
    Q_PROPERTY(QString armStatusError READ armStatusError NOTIFY armStatusErrorChanged)
    Q_PROPERTY(QString armStatusCVError READ armStatusCVError NOTIFY armStatusCVErrorChanged)
    Q_PROPERTY(bool commsGood READ commsGood NOTIFY commsGoodChanged)
    Q_PROPERTY(bool gcsGPSGood READ gcsGPSGood NOTIFY gcsGPSGoodChanged)
    Q_PROPERTY(bool basicIDGood READ basicIDGood NOTIFY basicIDGoodChanged)
    Q_PROPERTY(bool emergencyDeclared READ emergencyDeclared NOTIFY emergencyDeclaredChanged)
    Q_PROPERTY(bool operatorIDGood READ operatorIDGood NOTIFY operatorIDGoodChanged)
    Q_PROPERTY(bool commsGoodForCN READ commsGoodForCN NOTIFY commsGoodForCNChanged)

public:
    /// Created by the vehicle, which is also its parent.
    explicit RemoteIDManager(Vehicle *vehicle);

    enum Region { FAA = 0, EU = 1, CN = 2 };
    enum LocationType { Takeoff = 0, LiveGNSS = 1, Fixed = 2 };

    static constexpr int odidTimeoutMsecs = 20000;
    static constexpr int sendIntervalMsecs = 1000;
    /// The oldest ground-station fix that counts as current.
    static constexpr qint64 gcsPositionMaxAgeMsecs = 5000;
    /// Open Drone ID times count from 2019-01-01 00:00:00 UTC.
    static constexpr qint64 odidEpochSecs = 1546300800;
    /// The EU operator ID's public part: country code, twelve characters and the check character.
    static constexpr int euPublicOperatorIDLength = 16;

    bool available() const { return _available; }
    bool armStatusGood() const { return _armStatusGood; }
    QString armStatusError() const { return _armStatusError; }
    QString armStatusCVError() const { return _armStatusCVError; }
    bool commsGood() const { return _commsGood; }
    bool gcsGPSGood() const { return _gcsGPSGood; }
    bool basicIDGood() const { return _basicIDGood; }
    bool emergencyDeclared() const { return _emergencyDeclared; }
    bool operatorIDGood() const { return _operatorIDGood; }
    bool commsGoodForCN() const { return _commsGoodForCN; }

    /// Every message of the vehicle's system; acts on OPEN_DRONE_ID_ARM_STATUS only.
    void mavlinkMessageReceived(const mavlink_message_t &message);

    /// Stores in the setting operatorIDValid whether operatorID passes the check (always in the CN region).
    Q_INVOKABLE void checkOperatorID(const QString &operatorID);
    /// The operator finished editing the operator ID: decides whether it may be sent.
    Q_INVOKABLE void setOperatorID();
    Q_INVOKABLE void setEmergency(bool declare);

signals:
    void availableChanged();
    void armStatusGoodChanged();
    void armStatusErrorChanged();
    void armStatusCVErrorChanged();
    void commsGoodChanged();
    void gcsGPSGoodChanged();
    void basicIDGoodChanged();
    void emergencyDeclaredChanged();
    void operatorIDGoodChanged();
    void commsGoodForCNChanged();

private slots:
    void _odidTimeout();
    void _sendMessages();
    void _updateLastGCSPositionInfo(const QGeoPositionInfo &update);
    void _checkLocationType();
    void _checkOperatorID();
    void _onIsFindedTargetDeviceChanged();

private:
    void _handleArmStatus(const mavlink_message_t &message);
    void _setArmStatusCVError(const QString &errorText);
    void _connectCanMonitor();
    void _sendSystemMessage();
    void _sendSelfIDMessage();
    void _sendOperatorIDMessage();
    void _sendOnPrimaryLink(const std::function<void(uint8_t channel, mavlink_message_t *message)> &pack);
    void _setGcsGPSGood(bool good);
    void _setOperatorIDGood(bool good);
    bool _validateOperatorID(const QString &operatorID) const;
    int _region() const;
    QGeoCoordinate _gcsPosition() const;
    QGeoPositionInfo _gcsPositionInfo() const;
    /// The home position, else the armed position while armed, else the current one.
    QGeoCoordinate _takeoffPosition() const;

    Vehicle *_vehicle = nullptr;
    RemoteIDSettings *_settings = nullptr;
    QPointer<QObject> _canMonitor;

    bool _available = false;
    bool _armStatusGood = false;
    QString _armStatusError;
    QString _armStatusCVError;
    bool _commsGood = false;
    bool _gcsGPSGood = false;
    bool _basicIDGood = true;
    bool _operatorIDGood = false;
    bool _commsGoodForCN = false;
    bool _canMonitorConnected = false;
    bool _emergencyDeclared = false;
    QDateTime _lastGCSPositionTime;
    int _targetSystem = 0;
    int _targetComponent = 0;
    bool _selfIDForced = false;

    QTimer _odidTimeoutTimer;
    QTimer _sendTimer;
};

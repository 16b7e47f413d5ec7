#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

class Fact;
class Vehicle;

// One vehicle's remote-ID set-up: follows its state through DID_OPTIONS and DID_ENABLE, writes the Basic ID to
// the flight controller (and, in the CN region, to the remote-ID module on the CAN bus) and reads the flight
// controller's answer.
class RemoteIdVehicle : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(Vehicle *vehicle READ vehicle CONSTANT)
    Q_PROPERTY(RIDState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool isAPM READ isAPM WRITE setIsAPM NOTIFY firmwareTypeChanged)
    Q_PROPERTY(bool isPX4 READ isPX4 WRITE setIsPX4 NOTIFY firmwareTypeChanged)

public:
    enum RIDState { RID_None = 0, RID_NotSupported = 1, RID_Unconfigured = 2, RID_Configured = 3 };
    Q_ENUM(RIDState)

    static constexpr int writeTimeoutMs = 10000;
    static constexpr int moduleForwardingMs = 1000;
    static constexpr int basicIdComponent = 190;
    static constexpr int unlockedBit = 4;

    RemoteIdVehicle(Vehicle *vehicle, QObject *parent = nullptr);

    Vehicle *vehicle() const { return _vehicle; }
    RIDState state() const { return _state; }
    bool running() const { return _running; }
    void setRunning(bool running);
    bool isAPM() const { return _isAPM; }
    void setIsAPM(bool isAPM);
    bool isPX4() const { return _isPX4; }
    void setIsPX4(bool isPX4);

    Q_INVOKABLE bool didEnabled() const;
    Q_INVOKABLE bool saveToVehicleChecked() const;

    bool writeRemoteId(const QString &basicId, uint idType, uint uaType, bool toVehicle, bool toRID);
    bool sendBasicId(const QString &basicId, uint idType, uint uaType);

    /// uas_id of the Basic ID message: the text in the local 8-bit encoding, cut or padded with zero bytes to 20.
    static QByteArray uasIdField(const QString &basicId);

public slots:
    void onDIDOptionsUpdated(const QVariant &value);
    void onDIDWriteTimeout();
    void onDIDOptionsRefreshReq();
    void onVehicleFactAdded(int componentId, Fact *fact);
    void onTextMessageReceived(int uasid, int componentid, int severity, const QString &text, const QString &description);

signals:
    void stateChanged();
    void runningChanged();
    void firmwareTypeChanged();
    void basicIdConfigured();
    void writeTimeout();

private:
    void _watchParameters();
    void _setState(RIDState state);
    Fact *_parameter(const QString &name) const;
    bool _regionCN() const;
    void _writeModule(const QString &basicId);

    QPointer<Vehicle> _vehicle;
    RIDState _state = RID_NotSupported;
    bool _running = false;
    bool _isAPM = false;
    bool _isPX4 = false;
    QTimer _timeoutTimer;
};

#pragma once

#include "FactPanelController.h"

#include <QtCore/QStringList>

class Fact;
class Vehicle;

// The WiFi bridge page's controller: the bridge's settings as parameters of its own component (texts packed
// four bytes a parameter), its firmware version, and restoring its defaults or restarting it.
class ESP8266ComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(int componentID READ componentID CONSTANT)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString wifiIPAddress READ wifiIPAddress CONSTANT)
    Q_PROPERTY(QString wifiSSID READ wifiSSID WRITE setWifiSSID NOTIFY wifiSSIDChanged)
    Q_PROPERTY(QString wifiPassword READ wifiPassword WRITE setWifiPassword NOTIFY wifiPasswordChanged)
    Q_PROPERTY(QString wifiSSIDSta READ wifiSSIDSta WRITE setWifiSSIDSta NOTIFY wifiSSIDStaChanged)
    Q_PROPERTY(QString wifiPasswordSta READ wifiPasswordSta WRITE setWifiPasswordSta NOTIFY wifiPasswordStaChanged)
    Q_PROPERTY(QStringList wifiChannels MEMBER _channels CONSTANT)
    Q_PROPERTY(QStringList baudRates MEMBER _baudRates CONSTANT)
    Q_PROPERTY(int baudIndex READ baudIndex WRITE setBaudIndex NOTIFY baudIndexChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(int statusInterval READ statusInterval CONSTANT)

public:
    /// The bridge's MAVLink component (the UDP bridge component).
    static constexpr int kBridgeComponent = 240;
    /// The longest text the four parameters of a setting hold.
    static constexpr int kTextBytes = 16;
    /// How often the page reads the bridge's status document.
    static constexpr int kStatusIntervalMs = 1000;

    explicit ESP8266ComponentController(QObject *parent = nullptr);

    int componentID() const { return kBridgeComponent; }
    QString version() const;
    QString wifiIPAddress();
    QString wifiSSID() const { return _text(QStringLiteral("WIFI_SSID")); }
    QString wifiPassword() const { return _text(QStringLiteral("WIFI_PASSWORD")); }
    QString wifiSSIDSta() const { return _text(QStringLiteral("WIFI_SSIDSTA")); }
    QString wifiPasswordSta() const { return _text(QStringLiteral("WIFI_PWDSTA")); }
    void setWifiSSID(const QString &text) { _setText(QStringLiteral("WIFI_SSID"), text); }
    void setWifiPassword(const QString &text) { _setText(QStringLiteral("WIFI_PASSWORD"), text); }
    void setWifiSSIDSta(const QString &text) { _setText(QStringLiteral("WIFI_SSIDSTA"), text); }
    void setWifiPasswordSta(const QString &text) { _setText(QStringLiteral("WIFI_PWDSTA"), text); }
    int baudIndex() const;
    void setBaudIndex(int index);
    bool busy() const { return _waitType != WaitNone; }
    /// kStatusIntervalMs as this process runs its protocol timers (ZvtTimerScale).
    int statusInterval() const;

    /// The UTF-8 bytes of text, cut to at most 16 without splitting a character.
    static QByteArray packableBytes(const QString &text);

    Q_INVOKABLE void restoreDefaults();
    Q_INVOKABLE void reboot();

signals:
    void versionChanged();
    void wifiSSIDChanged();
    void wifiPasswordChanged();
    void wifiSSIDStaChanged();
    void wifiPasswordStaChanged();
    void baudIndexChanged();
    void busyChanged();

public slots:
    void _mavCommandResult(int vehicleId, int component, int command, int result, int failureCode);
    void _ssidChanged(const QVariant &value);
    void _passwordChanged(const QVariant &value);
    void _baudChanged(const QVariant &value);
    void _versionChanged(const QVariant &value);

private:
    enum WaitType { WaitNone = 0, WaitReboot = 1, WaitRestore = 2 };

    Fact *_fact(const QString &name) const;
    QString _text(const QString &prefix) const;
    void _setText(const QString &prefix, const QString &text);
    void _setBusy(WaitType wait);
    void _connectFact(const QString &name, void (ESP8266ComponentController::*slot)(const QVariant &));

    Vehicle *_vehicle = nullptr;
    QStringList _channels;
    QStringList _baudRates;
    QString _ipAddress;
    WaitType _waitType = WaitNone;
};
